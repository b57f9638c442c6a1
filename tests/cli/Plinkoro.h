#pragma once
// Runs the real plinkoro program for the scenario tests: arguments passed as they are (no
// shell), standard input from the test, standard output and error collected.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nlohmann/json.hpp"
#include "tests/support/TempDir.h"

namespace cli_test {

inline std::string Binary() {
    return PLINKORO_TEST_BIN_DIR "/plinkoro";
}

// A running plinkoro whose standard input and output are pipes.
class Process {
public:
    explicit Process(const std::vector<std::string>& args) {
        int in[2], out[2], err[2];
        if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // Whatever the run writes by default goes to a folder of this run's own, never
            // to the player's.
            setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
            std::vector<char*> argv;
            std::string bin = Binary();
            argv.push_back(bin.data());
            std::vector<std::string> copy = args;
            for (auto& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(bin.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
        fcntl(err_, F_SETFL, O_NONBLOCK);
        signal(SIGPIPE, SIG_IGN);
    }
    ~Process() {
        Kill();
        Wait();
        for (int fd : {in_, out_, err_})
            if (fd >= 0) close(fd);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    // XDG_DATA_HOME of the run: the default writable folder is home() / "plinkoro".
    const std::filesystem::path& home() const { return home_.path(); }

    bool Write(const std::string& text) {
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(in_, text.data() + done, text.size() - done);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    void CloseInput() {
        if (in_ >= 0) close(in_);
        in_ = -1;
    }

    // The next line of standard output, or false at its end or after `timeoutMs`.
    bool ReadLine(std::string& line, int timeoutMs = 20000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto nl = buf_.find('\n');
            if (nl != std::string::npos) {
                line = buf_.substr(0, nl);
                buf_.erase(0, nl + 1);
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) return false;
            // Both pipes are watched: a program blocked on a full error pipe would never
            // write its next line.
            pollfd p[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
            if (poll(p, err_ >= 0 ? 2 : 1, static_cast<int>(left)) <= 0) return false;
            if (p[1].revents) DrainErrors();
            if (!p[0].revents) continue;
            char chunk[4096];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return false;
            buf_.append(chunk, static_cast<size_t>(n));
        }
    }

    void Kill() { Signal(SIGKILL); }
    void Signal(int sig) {
        if (pid_ > 0 && status_ < 0) kill(pid_, sig);
    }
    // Exit status, or 128 + signal.
    int Wait() {
        if (pid_ <= 0) return -1;
        if (status_ < 0) {
            int st = 0;
            waitpid(pid_, &st, 0);
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        }
        return status_;
    }
    std::string ReadAllOutput(int timeoutMs = 300000) {
        std::string line, all;
        while (ReadLine(line, timeoutMs)) all += line + "\n";
        return all + buf_;
    }
    const std::string& errors() {
        DrainErrors();
        return errText_;
    }

private:
    void DrainErrors() {
        char chunk[4096];
        ssize_t n = -1;
        while (err_ >= 0 && (n = read(err_, chunk, sizeof chunk)) > 0)
            errText_.append(chunk, static_cast<size_t>(n));
        if (err_ >= 0 && n == 0) {
            close(err_);
            err_ = -1;
        }
    }
    test_support::TempDir home_{"plinkoro-home"};
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    int status_ = -1;
    std::string buf_, errText_;
};

struct Result {
    int status = -1;
    std::vector<std::string> homeFiles;  // what the run left in its XDG_DATA_HOME
    std::vector<nlohmann::json> states;  // every state line, in order
    std::string out, err;
};

// Runs plinkoro to its end with `script` on standard input (when not empty, "--script -"
// must be among the arguments).
inline Result RunPlinkoro(const std::vector<std::string>& args, const std::string& script = "") {
    Result r;
    Process p(args);
    if (!p.started()) return r;
    if (!script.empty()) p.Write(script);
    p.CloseInput();
    r.out = p.ReadAllOutput();
    r.status = p.Wait();
    // Errors are read to the end once the program has gone.
    r.err = p.errors();
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(p.home(), ec))
        if (e.is_regular_file()) r.homeFiles.push_back(e.path().lexically_relative(p.home()));
    size_t start = 0;
    while (start < r.out.size()) {
        const size_t nl = r.out.find('\n', start);
        const std::string line = r.out.substr(start, nl == std::string::npos ? nl : nl - start);
        if (!line.empty() && line[0] == '{') {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded()) r.states.push_back(std::move(j));
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return r;
}

using test_support::TempDir;

}  // namespace cli_test
