// The web build in headless Chromium, on a phone-sized touch screen:
//   node web/test.mjs BUILD_WEB_DIR NATIVE_PLINKORO ASSET_DIR [--shots DIR]
// 1. a seeded autoplayed run with the virtual clock ends in the native build's state line;
// 2. a new player's page starts a game, and a tap on a column shoots into it;
// 3. a reload resumes the game left, brick for brick;
// 4. the board's screenshot shows each brick's colour at its slot, and the background above;
// 5. a browser that refuses to store the save: reported once, the game plays on;
// 6. a browser set to reduce motion makes the game calm, unless the player's switch says.
// Exit status 0 when everything held; every failure is printed.
import {execFileSync} from 'node:child_process';
import {readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {inflateSync} from 'node:zlib';

import {chromium} from 'playwright-core';

import {serve} from './serve.mjs';

const [webDir, nativeBin, assetDir] = process.argv.slice(2);
const shotsAt = process.argv.indexOf('--shots');
const shotsDir = shotsAt > 0 ? process.argv[shotsAt + 1] : null;
if (!webDir || !nativeBin || !assetDir) {
  console.error('usage: node web/test.mjs BUILD_WEB_DIR NATIVE_PLINKORO ASSET_DIR [--shots DIR]');
  process.exit(2);
}

// Seconds of autoplay compared with the native build.
const AUTOPLAY_SECONDS = 240;
const PHONE = {viewport: {width: 390, height: 844}, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
const DESIGN = {w: 640, h: 1136};

let failures = 0;
function check(ok, what, detail) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${!ok && detail !== undefined ? `\n     ${detail}` : ''}`);
  if (!ok) failures++;
}

// A PNG (8-bit RGB or RGBA, not interlaced) as {width, height, channels, pixels}.
function decodePng(bytes) {
  let pos = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (pos < bytes.length) {
    const len = bytes.readUInt32BE(pos);
    const kind = bytes.toString('latin1', pos + 4, pos + 8);
    const data = bytes.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('only 8-bit, non-interlaced PNGs');
      type = data[9];
    } else if (kind === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const channels = type === 6 ? 4 : type === 2 ? 3 : 0;
  if (!channels) throw new Error('only RGB or RGBA PNGs');
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let p = v;
      if (filter === 1) p = v + a;
      else if (filter === 2) p = v + b;
      else if (filter === 3) p = v + ((a + b) >> 1);
      else if (filter === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p = v + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
      }
      pixels[y * stride + x] = p & 255;
    }
  }
  return {width, height, channels, pixels};
}

function pixel(img, x, y) {
  const i = (Math.round(y) * img.width + Math.round(x)) * img.channels;
  return [img.pixels[i], img.pixels[i + 1], img.pixels[i + 2], img.channels === 4 ? img.pixels[i + 3] : 255];
}

const near = (a, b, tol) => Math.abs(a[0] - b[0]) <= tol && Math.abs(a[1] - b[1]) <= tol && Math.abs(a[2] - b[2]) <= tol;

async function state(page) {
  return JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._plk_web_state())));
}

async function until(page, what, test, seconds = 20) {
  const end = Date.now() + seconds * 1000;
  let s = null;
  while (Date.now() < end) {
    try {
      s = await state(page);
      if (test(s)) return s;
    } catch (err) {
      // the program is still loading
    }
    await page.waitForTimeout(50);
  }
  throw new Error(`${what}: not within ${seconds} s; last state ${JSON.stringify(s)}`);
}

// Taps the shown button `name` as a player would, once it has come to rest on screen.
async function tapButton(page, name, seconds = 20) {
  const end = Date.now() + seconds * 1000;
  const where = async () => {
    try {
      return JSON.parse(await page.evaluate((n) => Module.ccall('plk_web_button', 'string', ['string'], [n]), name));
    } catch (err) {
      return null;  // the program is still loading
    }
  };
  while (Date.now() < end) {
    if (await where()) {
      await page.waitForTimeout(700);  // the panel slides in; then where it rests
      const v = await where();
      if (!v) continue;
      const p = toPage(v[0], v[1]);
      await page.touchscreen.tap(p.x, p.y);
      return;
    }
    await page.waitForTimeout(100);
  }
  throw new Error(`no button ${name} within ${seconds} s`);
}

// Viewport point (0..1, y up, over the design canvas) to page (CSS) pixels: the canvas fills
// the page and letterboxes the design canvas into it.
function toPage(vx, vy) {
  const {width: W, height: H} = PHONE.viewport;
  const s = Math.min(W / DESIGN.w, H / DESIGN.h);
  const left = (W - DESIGN.w * s) / 2, top = (H - DESIGN.h * s) / 2;
  return {x: left + vx * DESIGN.w * s, y: top + (1 - vy) * DESIGN.h * s, scale: s};
}

async function newPage(browser, init, options = {}) {
  const context = await browser.newContext({...PHONE, ...options});
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  return {context, page, log};
}

async function main() {
  const server = await serve(webDir, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  // Debian's Chromium, in a fresh profile of Playwright's own (which also passes
  // --no-sandbox, which Chromium needs when run as root).
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  try {
    // 1. The seeded autoplayed run, against the native build.
    {
      const args = ['--headless', '--prefs', ':memory:', '--seed', '7', '--autoplay', '--start', 'classic',
        '--seconds', String(AUTOPLAY_SECONDS), '--state'];
      const native = execFileSync(nativeBin, args, {encoding: 'utf8'}).trim().split('\n').pop();
      const {context, page, log} = await newPage(browser);
      const t0 = Date.now();
      await page.goto(`${base}?headless&prefs=:memory:&seed=7&autoplay&start=classic&seconds=${AUTOPLAY_SECONDS}&state`);
      await page.waitForFunction(() => window.plinkoro.stateLine, null, {timeout: 120000});
      const web = await page.evaluate(() => window.plinkoro.stateLine);
      check(web === native, `${AUTOPLAY_SECONDS} s of seeded autoplay end in the native build's state line (${Date.now() - t0} ms)`,
        `web:    ${web}\n     native: ${native}`);
      check(JSON.parse(native).autoplay.shots > 20, 'the built-in player played', native);
      const errors = log.filter((l) => /page error|abort/i.test(l));
      check(errors.length === 0, 'no page errors', errors.join('\n     '));
      await context.close();
    }

    // 2.-4. A new player: a game starts, a tap shoots, a reload resumes, the bricks show.
    {
      const {context, page, log} = await newPage(browser);
      // The first-game tutorial is skipped, as a returning player would have it; the seed
      // gives the two shots two different bricks (4 and 64). The ad network is off: no ad
      // comes between the taps and the board.
      const url = `${base}?pref=COURSE=i:1&seed=4&ads=off`;
      const t0 = Date.now();
      await page.goto(url);
      // The page opens as the window does: the loading screen, then home.
      await tapButton(page, 'ClassicButton', 30);
      let s = await until(page, 'a game waits for the first shot', (x) => x.state === 'StartWait', 30);
      await page.waitForFunction(() => window.plinkoro.complete !== null, null, {timeout: 10000});
      const board = Date.now() - t0;
      const timing = await page.evaluate(() => window.plinkoro);
      check(timing.firstFrame !== null && timing.complete !== null,
        `first frame ${Math.round(timing.firstFrame)} ms, every picture ${Math.round(timing.complete)} ms, board waiting ${board} ms (from the test's side)`);
      const loadingGone = await page.evaluate(() => document.getElementById('loading').classList.contains('gone'));
      check(loadingGone, 'the loading bar is gone once the board is up');
      const scroll = await page.evaluate(() => [document.documentElement.scrollHeight, innerHeight, document.documentElement.scrollWidth, innerWidth]);
      check(scroll[0] <= scroll[1] && scroll[2] <= scroll[3], 'the page does not scroll', scroll.join(' '));

      const column = 1;
      const v = await page.evaluate((c) => [Module._plk_web_column_x(c), Module._plk_web_column_y(c)], column);
      const p = toPage(v[0], v[1]);
      await page.touchscreen.tap(p.x, p.y);
      s = await until(page, 'the tapped column gets the brick',
        (x) => x.columns[column].length === 1 && x.state !== 'Tween' && x.state !== 'Check', 10);
      const others = s.columns.filter((c, i) => i !== column).every((c) => c.length === 0);
      check(others, `a tap over column ${column} shot into it: ${JSON.stringify(s.columns)}`, JSON.stringify(s));
      // A second shot, into another column, so that the board has more to resume.
      const v2 = await page.evaluate(() => [Module._plk_web_column_x(3), Module._plk_web_column_y(3)]);
      const p2 = toPage(v2[0], v2[1]);
      await page.touchscreen.tap(p2.x, p2.y);
      s = await until(page, 'the second shot lands', (x) => x.columns[3].length === 1 && x.state === 'Handle', 10);
      const before = s;
      const cues = await page.evaluate(() => Module.cuesStarted || 0);
      check(cues > 0, `the shots were heard: ${cues} sound cues started through WebAudio`);

      // Going to the background: the pause reaches the game at once, in a frame run inside
      // the page's own event (a hidden page gets no more animation frames).
      const life = await page.evaluate(() => {
        const frame = () => JSON.parse(Module.UTF8ToString(Module._plk_web_state())).frame;
        const show = (v) => {
          Object.defineProperty(document, 'visibilityState', {value: v, configurable: true});
          document.dispatchEvent(new Event('visibilitychange'));
        };
        const f0 = frame();
        show('hidden');
        const f1 = frame();
        show('visible');
        return [f0, f1];
      });
      check(life[1] === life[0] + 1, `hiding the page runs the pause frame at once (frame ${life[0]} -> ${life[1]})`);

      await page.reload();
      // The game left in the middle is offered again; the player goes on with it.
      await tapButton(page, 'PopContinue', 30);
      s = await until(page, 'the game left is back', (x) => x.state === 'Handle' || x.state === 'StartWait', 30);
      await until(page, 'its bricks are back', (x) => JSON.stringify(x.columns) === JSON.stringify(before.columns), 10)
        .then((x) => check(x.score === before.score, `a reload resumes the game left: ${JSON.stringify(x.columns)}, score ${x.score}`))
        .catch((err) => check(false, 'a reload resumes the game left', err.message));

      // 4. Each brick's colour at its slot.
      await page.waitForFunction(() => window.plinkoro.complete !== null);
      await page.waitForTimeout(600);  // the bricks settle into place
      const shot = await page.screenshot();
      if (shotsDir) writeFileSync(join(shotsDir, 'board.png'), shot);
      const img = decodePng(shot);
      const bricks = JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._plk_web_bricks())));
      check(bricks.length === 2, `two bricks on the board: ${bricks.map((b) => `${b.value}@${b.column}`).join(' ')}`);
      for (const b of bricks) {
        const at = toPage(b.vx, b.vy);
        const dpr = PHONE.deviceScaleFactor;
        const file = b.file ? b.file.replace(/^\/assets\//, assetDir + '/') : null;
        if (!file) {
          check(false, `brick ${b.value} has a picture file`, JSON.stringify(b));
          continue;
        }
        const pic = decodePng(readFileSync(file));
        // A quarter of the way in from the left edge, halfway up: the brick's face, clear of
        // its number.
        const fx = 0.25, fy = 0.5;
        const want = pixel(pic, fx * (pic.width - 1), fy * (pic.height - 1)).slice(0, 3)
            .map((c, i) => Math.round(c * b.color[i]));
        const size = 101 * at.scale;  // the brick picture's size on the page
        const got = pixel(img, (at.x + (fx - 0.5) * size) * dpr, (at.y + (fy - 0.5) * size) * dpr);
        check(near(got, want, 24), `brick ${b.value} in column ${b.column} shows its colour at its slot: ${got.slice(0, 3)} ~ ${want}`);
        // One slot further down the column (towards the shooter) is the bare board.
        const below = pixel(img, (at.x + (fx - 0.5) * size) * dpr, (at.y + (fy - 0.5) * size + 105 * at.scale) * dpr);
        check(!near(below, want, 24), `below brick ${b.value} the board shows: ${below.slice(0, 3)}`);
      }
      const errors = log.filter((l) => /page error|abort/i.test(l));
      check(errors.length === 0, 'no page errors', errors.join('\n     '));
      await context.close();
    }

    // 5. Storage refused (as a full store or a private window can): once in the log, and
    // the game still plays.
    {
      const {context, page, log} = await newPage(browser, () => {
        Storage.prototype.setItem = function() {
          throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        };
      });
      await page.goto(`${base}?pref=COURSE=i:1&start=classic&ads=off`);
      await until(page, 'a game waits for the first shot', (x) => x.state === 'StartWait', 30);
      await page.waitForFunction(() => window.plinkoro.complete !== null, null, {timeout: 10000});
      const v = await page.evaluate(() => [Module._plk_web_column_x(2), Module._plk_web_column_y(2)]);
      const p = toPage(v[0], v[1]);
      await page.touchscreen.tap(p.x, p.y);
      await until(page, 'the shot lands without a store', (x) => x.columns[2].length === 1 && x.state === 'Handle', 10)
        .then(() => check(true, 'with the store refused, the game plays on'))
        .catch((err) => check(false, 'with the store refused, the game plays on', err.message));
      const refusals = log.filter((l) => /refuses to keep the save/.test(l));
      check(refusals.length === 2, `the refusal is reported once (by the page and by the game): ${refusals.length} lines`,
        refusals.join('\n     '));
      await context.close();
    }

    // 6. A browser set to reduce motion: the game plays its calm forms, until the player
    // turns the switch (then the stored choice holds).
    {
      const {context, page} = await newPage(browser, null, {reducedMotion: 'reduce'});
      await page.goto(`${base}?pref=COURSE=i:1&ads=off`);
      const s = await until(page, 'home after the loading screen', (x) => x.panels.includes('Home'), 30);
      check(s.motion === 'reduced', `the browser's reduced motion reaches the game: ${s.motion}`);
      await context.close();
      const other = await newPage(browser, null, {reducedMotion: 'reduce'});
      await other.page.goto(`${base}?pref=COURSE=i:1&pref=REDUCEDMOTION=i:0&ads=off`);
      const t = await until(other.page, 'home after the loading screen', (x) => x.panels.includes('Home'), 30);
      check(t.motion === 'full', `a stored switch wins over the browser's wish: ${t.motion}`);
      await other.context.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
}

main().then(() => {
  console.log(failures ? `${failures} check(s) failed` : 'web: every check held');
  process.exit(failures ? 1 : 0);
}, (err) => {
  console.error(err);
  process.exit(1);
});
