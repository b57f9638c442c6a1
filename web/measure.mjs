// Figures of the web build in headless Chromium on a phone-sized touch screen:
//   node web/measure.mjs [BUILD_WEB_DIR] [-n LOADS] [-s SECONDS]
// - what a phone downloads: each file's size as served (gzip), and raw;
// - time from navigation to the first frame drawn, to the first frame with every picture,
//   and to the board waiting for the first shot (median of LOADS page loads, fresh store);
// - CPU while the built-in player plays classic in real time for SECONDS: the page's main
//   thread (Chromium's own task time) and every Chromium process together (from /proc),
//   as a share of one core.
import {readFileSync, readdirSync, statSync} from 'node:fs';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';

import {chromium} from 'playwright-core';

import {serve} from './serve.mjs';

const argv = process.argv.slice(2);
const opt = (name, def) => {
  const i = argv.indexOf(name);
  return i >= 0 ? argv[i + 1] : def;
};
const webDir = argv[0] && !argv[0].startsWith('-') ? argv[0] : 'build-web';
const loads = Number(opt('-n', 5));
const seconds = Number(opt('-s', 20));
const PHONE = {viewport: {width: 390, height: 844}, deviceScaleFactor: 2, isMobile: true, hasTouch: true};

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// CPU seconds used so far by every process whose command line runs `exe`.
function chromiumCpuSeconds(exe) {
  const tick = 100;  // USER_HZ on Linux
  let total = 0;
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const cmd = readFileSync(`/proc/${pid}/cmdline`, 'latin1');
      if (!cmd.startsWith(exe) && !cmd.includes('/chromium/chromium')) continue;
      const stat = readFileSync(`/proc/${pid}/stat`, 'latin1');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      total += (Number(f[11]) + Number(f[12])) / tick;
    } catch (err) {
      // gone meanwhile
    }
  }
  return total;
}

async function main() {
  console.log('download (gzip as served; raw):');
  for (const f of ['index.html', 'plinkoro.js', 'plinkoro.wasm', 'plinkoro.data']) {
    const raw = readFileSync(join(webDir, f));
    console.log(`  ${f.padEnd(14)} ${(gzipSync(raw, {level: 9}).length / 1024).toFixed(0).padStart(6)} KiB  (${(statSync(join(webDir, f)).size / 1024).toFixed(0)} KiB)`);
  }
  const server = await serve(webDir, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const exe = process.env.CHROMIUM || '/usr/bin/chromium';
  const browser = await chromium.launch({executablePath: exe, headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync']});
  try {
    const first = [], complete = [], board = [];
    for (let i = 0; i < loads; i++) {
      const context = await browser.newContext(PHONE);
      const page = await context.newPage();
      await page.goto(`${base}?pref=COURSE=i:1&prefs=:memory:`);
      // The board is up once the game waits for the first shot and its pictures are drawn.
      await page.waitForFunction(() => {
        try {
          if (!window.boardAt && JSON.parse(Module.UTF8ToString(Module._plk_web_state())).state === 'StartWait')
            window.boardAt = performance.now();
        } catch (err) {
          // still loading
        }
        return window.boardAt && window.plinkoro.complete !== null;
      }, null, {polling: 10, timeout: 30000});
      const t = await page.evaluate(() => {
        const nav = performance.getEntriesByType('navigation')[0];
        return {first: window.plinkoro.firstFrame, complete: window.plinkoro.complete,
          board: Math.max(window.boardAt, window.plinkoro.complete), start: nav ? nav.startTime : 0};
      });
      first.push(t.first - t.start);
      complete.push(t.complete - t.start);
      board.push(t.board - t.start);
      await context.close();
    }
    console.log(`from navigation (median of ${loads}): first frame ${median(first).toFixed(0)} ms, ` +
      `first frame with every picture ${median(complete).toFixed(0)} ms, board on screen, waiting for the first shot, ${median(board).toFixed(0)} ms`);

    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    await page.goto(`${base}?pref=COURSE=i:1&prefs=:memory:&autoplay&start=classic`);
    await page.waitForTimeout(3000);
    const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const t0 = Date.now(), task0 = await task(), cpu0 = chromiumCpuSeconds(exe);
    const s0 = JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._plk_web_state())));
    await page.waitForTimeout(seconds * 1000);
    const wall = (Date.now() - t0) / 1000, taskUsed = (await task()) - task0, cpuUsed = chromiumCpuSeconds(exe) - cpu0;
    const d = await page.evaluate(() => Module.drawStats);
    const s1 = JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._plk_web_state())));
    console.log(`playing (${s1.autoplay.shots - s0.autoplay.shots} shots, ${s1.frame - s0.frame} frames in ${wall.toFixed(1)} s): ` +
      `page main thread ${(100 * taskUsed / wall).toFixed(1)} % of a core, all Chromium processes ${(100 * cpuUsed / wall).toFixed(1)} %; ` +
      `since loading ${d.frames} frames drawn, ${d.whole} whole, on average ${(100 * d.pixels / d.frames / (PHONE.viewport.width * PHONE.viewport.height * PHONE.deviceScaleFactor ** 2)).toFixed(0)} % of the canvas`);
    await context.close();
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
