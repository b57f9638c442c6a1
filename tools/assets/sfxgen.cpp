// sfxgen: synthesises the game's sound cues as 16-bit mono WAV files.
//
//   sfxgen --out <asset dir>
//
// Writes <out>/Audio/<cue>.wav: merge0..merge7 (one per step of a merge chain, rising),
// hit, coin, win, fail, celebrate, continue. Every cue fades in and out (no clicks) and is
// normalised to the same peak.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kPeak = 0.79;  // about -2 dBFS: loud, with room for overlapping cues

using Buffer = std::vector<double>;

Buffer Silence(double seconds) {
    return Buffer(static_cast<size_t>(seconds * kRate), 0.0);
}

double Midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12);
}

// A struck, bell-like note: a few partials, the higher ones dying sooner.
void Bell(Buffer& b, double at, double freq, double length, double gain, double brightness = 1) {
    struct Partial {
        double ratio, amp, decay;
    };
    const Partial partials[] = {{1.0, 1.0, 1.0},
                                {2.0, 0.42 * brightness, 1.8},
                                {3.0, 0.16 * brightness, 2.6},
                                {2.76, 0.12 * brightness, 2.2},
                                {5.4, 0.05 * brightness, 4.0}};
    const size_t start = static_cast<size_t>(at * kRate);
    const size_t n = static_cast<size_t>(length * kRate);
    const double tau = length / 4.2;  // most of the energy is gone by the end
    for (size_t i = 0; i < n && start + i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double attack = std::min(1.0, t / 0.004);
        double v = 0;
        for (const Partial& p : partials) {
            if (freq * p.ratio > kRate / 2.2) continue;
            v += p.amp * std::exp(-t * p.decay / tau) * std::sin(2 * kPi * freq * p.ratio * t);
        }
        b[start + i] += gain * attack * v;
    }
}

// A soft tone with vibrato (for the fail cue).
void Tone(Buffer& b, double at, double f0, double f1, double length, double gain) {
    const size_t start = static_cast<size_t>(at * kRate);
    const size_t n = static_cast<size_t>(length * kRate);
    double phase = 0;
    for (size_t i = 0; i < n && start + i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate, u = t / length;
        const double f = (f0 + (f1 - f0) * u) * (1 + 0.012 * std::sin(2 * kPi * 5.5 * t));
        phase += 2 * kPi * f / kRate;
        const double env = std::min(1.0, t / 0.01) * std::pow(1 - u, 1.3);
        // Odd harmonics give a mellow, slightly hollow colour.
        const double v = std::sin(phase) + 0.25 * std::sin(3 * phase) + 0.08 * std::sin(5 * phase);
        b[start + i] += gain * env * v;
    }
}

// A rising sweep with a breathy noise layer (for the continue cue).
void Sweep(Buffer& b, double at, double f0, double f1, double length, double gain, uint32_t& seed) {
    const size_t start = static_cast<size_t>(at * kRate);
    const size_t n = static_cast<size_t>(length * kRate);
    double phase = 0, lp = 0;
    for (size_t i = 0; i < n && start + i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate, u = t / length;
        const double f = f0 * std::pow(f1 / f0, u);
        phase += 2 * kPi * f / kRate;
        seed = seed * 1664525u + 1013904223u;
        const double noise = (seed >> 8) / 8388608.0 - 1;
        lp += (noise - lp) * 0.08;
        const double env = std::sin(kPi * u);
        b[start + i] += gain * env * (0.7 * std::sin(phase) + 0.6 * lp);
    }
}

// A short pop: filtered noise with a fast decay (fireworks, landing).
void Pop(Buffer& b, double at, double length, double gain, double tone, uint32_t& seed) {
    const size_t start = static_cast<size_t>(at * kRate);
    const size_t n = static_cast<size_t>(length * kRate);
    double lp = 0;
    for (size_t i = 0; i < n && start + i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        seed = seed * 1664525u + 1013904223u;
        const double noise = (seed >> 8) / 8388608.0 - 1;
        lp += (noise - lp) * tone;
        b[start + i] += gain * std::exp(-t / (length / 5)) * std::min(1.0, t / 0.001) * lp;
    }
}

// Fades in and out, then scales to the common peak.
void Finish(Buffer& b, double fadeIn = 0.003, double fadeOut = 0.02) {
    const size_t in = std::min(b.size(), static_cast<size_t>(fadeIn * kRate));
    const size_t out = std::min(b.size(), static_cast<size_t>(fadeOut * kRate));
    for (size_t i = 0; i < in; ++i) b[i] *= static_cast<double>(i) / in;
    for (size_t i = 0; i < out; ++i) b[b.size() - 1 - i] *= static_cast<double>(i) / out;
    double peak = 0;
    for (double v : b) peak = std::max(peak, std::fabs(v));
    if (peak > 0)
        for (double& v : b) v *= kPeak / peak;
}

void Put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, static_cast<uint16_t>(v & 0xffff));
    Put16(s, static_cast<uint16_t>(v >> 16));
}

bool WriteWav(const fs::path& file, const Buffer& b) {
    std::string data;
    data.reserve(b.size() * 2);
    for (double v : b) {
        const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767);
        Put16(data, static_cast<uint16_t>(static_cast<int16_t>(q)));
    }
    std::string out = "RIFF";
    Put32(out, static_cast<uint32_t>(36 + data.size()));
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kRate);
    Put32(out, kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out += "data";
    Put32(out, static_cast<uint32_t>(data.size()));
    out += data;
    const fs::path tmp = file.string() + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f.write(out.data(), static_cast<std::streamsize>(out.size()))) return false;
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path outDir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            outDir = argv[++i];
        else {
            std::fprintf(stderr, "usage: sfxgen --out <asset dir>\n");
            return 2;
        }
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "usage: sfxgen --out <asset dir>\n");
        return 2;
    }
    const fs::path dir = outDir / "Audio";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "sfxgen: cannot create %s: %s\n", dir.string().c_str(),
                     ec.message().c_str());
        return 1;
    }

    std::vector<std::pair<std::string, Buffer>> cues;
    uint32_t seed = 20261222u;

    // Merges climb a major pentatonic scale from C5, so a chain sounds like a rising tune.
    const double chain[] = {72, 74, 76, 79, 81, 84, 86, 88};
    for (int i = 0; i < 8; ++i) {
        Buffer b = Silence(0.22);
        Bell(b, 0, Midi(chain[i]), 0.22, 1.0);
        Bell(b, 0.0, Midi(chain[i] + 12), 0.12, 0.18, 0.5);  // a light octave sparkle on top
        Finish(b);
        cues.push_back({"merge" + std::to_string(i), std::move(b)});
    }
    {
        // Landing: a short, low knock.
        Buffer b = Silence(0.09);
        double phase = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            phase += 2 * kPi * (95 + 120 * std::exp(-t / 0.012)) / kRate;
            b[i] += std::exp(-t / 0.022) * std::sin(phase);
        }
        Pop(b, 0, 0.03, 0.35, 0.25, seed);
        Finish(b, 0.001, 0.01);
        cues.push_back({"hit", std::move(b)});
    }
    {
        Buffer b = Silence(0.32);
        Bell(b, 0, Midi(83), 0.08, 0.8, 1.4);
        Bell(b, 0.07, Midi(88), 0.25, 1.0, 1.4);
        Finish(b);
        cues.push_back({"coin", std::move(b)});
    }
    {
        // Level won: an arpeggio up to a ringing major chord.
        Buffer b = Silence(1.1);
        const double notes[] = {72, 76, 79, 84};
        for (int i = 0; i < 4; ++i) Bell(b, i * 0.09, Midi(notes[i]), 0.35, 0.8);
        for (double n : {72.0, 76.0, 79.0, 84.0}) Bell(b, 0.36, Midi(n), 0.74, 0.45);
        Finish(b, 0.003, 0.05);
        cues.push_back({"win", std::move(b)});
    }
    {
        // Game lost: three falling notes, the last one sagging.
        Buffer b = Silence(1.0);
        Tone(b, 0.0, Midi(67), Midi(67), 0.22, 0.7);
        Tone(b, 0.2, Midi(64), Midi(64), 0.22, 0.7);
        Tone(b, 0.4, Midi(60), Midi(57), 0.6, 0.8);
        Finish(b, 0.003, 0.05);
        cues.push_back({"fail", std::move(b)});
    }
    {
        // New best score: a quick run up, then sparkles and distant pops.
        Buffer b = Silence(1.3);
        const double run[] = {72, 76, 79, 84, 88, 91};
        for (int i = 0; i < 6; ++i) Bell(b, i * 0.055, Midi(run[i]), 0.3, 0.6, 1.2);
        for (int i = 0; i < 10; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double note = 91 + (seed >> 28);
            Bell(b, 0.35 + i * 0.07, Midi(note), 0.25, 0.22, 1.5);
        }
        for (double t : {0.3, 0.55, 0.8}) Pop(b, t, 0.12, 0.35, 0.12, seed);
        Finish(b, 0.003, 0.06);
        cues.push_back({"celebrate", std::move(b)});
    }
    {
        // Continue: a breath rising into a bright chime.
        Buffer b = Silence(0.75);
        Sweep(b, 0, 260, 900, 0.45, 0.5, seed);
        Bell(b, 0.38, Midi(84), 0.37, 0.8);
        Bell(b, 0.38, Midi(91), 0.37, 0.35);
        Finish(b, 0.01, 0.04);
        cues.push_back({"continue", std::move(b)});
    }

    for (auto& [name, buffer] : cues) {
        const fs::path file = dir / (name + ".wav");
        if (!WriteWav(file, buffer)) {
            std::fprintf(stderr, "sfxgen: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    std::printf("sfxgen: %zu cues in %s\n", cues.size(), dir.string().c_str());
    return 0;
}
