// A phone in headless Chromium for the browser tests and the benchmark: Debian's chromium
// (found on PATH, never downloaded) through puppeteer-core, the page served from the loopback
// address, taps given in the game's canvas units (720 x 1280, y up) as real touch events.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

export const PHONE = { width: 390, height: 844, deviceScaleFactor: Number(process.env.TAVELON_DPR || 3), isMobile: true, hasTouch: true };
const PHONE_AGENT =
  'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36';

export function findChromium() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      const found = execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
      if (found) return found;
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on PATH (scripts/setup --web installs it)');
}

// How long a start, a page load or one look at the page may take before the run counts as hung.
const BUSY_MS = 180000;

// Starts the server and the browser with a fresh profile. `dist` is the built page.
// `blockSiteData`: the profile refuses every site its storage, as a player's setting can.
// `serveOptions` go to the server (serve.mjs).
export async function startBrowser(dist, { blockSiteData = false, serveOptions = {} } = {}) {
  if (!fs.existsSync(path.join(dist, 'index.html'))) throw new Error(`${dist} holds no built page (scripts/web --build-only)`);
  const server = await serve(dist, 0, '127.0.0.1', serveOptions);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tavelon-chromium-'));
  if (blockSiteData) {
    fs.mkdirSync(path.join(profile, 'Default'));
    fs.writeFileSync(path.join(profile, 'Default', 'Preferences'),
      JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
  }
  const args = [
    // WebGL 2 in software, as there is no GPU here.
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--no-default-browser-check', ...(process.env.TAVELON_BROWSER_LOG ? ['--enable-logging=stderr', '--v=0'] : []), '--disable-features=Translate,MediaRouter', '--mute-audio',
  ];
  // Chromium's sandbox refuses to start as root; an ordinary user keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // Bounds for a busy machine, where a software-drawn page starts and answers slowly: they only
  // end a run that hangs, the tests wait for frames and states.
  const browser = await puppeteer.launch({
    executablePath: findChromium(), headless: true, args, userDataDir: profile, dumpio: !!process.env.TAVELON_BROWSER_LOG,
    timeout: BUSY_MS, protocolTimeout: 2 * BUSY_MS,
  });
  const url = `http://127.0.0.1:${server.address().port}/`;
  return {
    browser, server, url,
    async close() {
      await browser.close();
      await new Promise((r) => server.close(r));
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The canvas (720 x 1280, or 1280 x 720 in landscape) letterboxed into the page, as the game's
// renderer places it.
function letterbox(cssW, cssH, canvas) {
  const scale = Math.min(cssW / canvas.width, cssH / canvas.height);
  const w = canvas.width * scale, h = canvas.height * scale;
  return { x: (cssW - w) / 2, y: (cssH - h) / 2, scale };
}

export class Phone {
  constructor(page, logs, viewport = PHONE) {
    this.page = page;
    this.logs = logs;
    this.viewport = viewport;
    this.canvas = { width: 720, height: 1280 };
  }

  // `viewport`: another device than the phone (a tablet, a laptop's window).
  static async open(env, { language = 'en-US', viewport = PHONE } = {}) {
    // The clipboard as a player who allowed it: the tests read what the game copied.
    await env.browser.defaultBrowserContext().overridePermissions(new URL(env.url).origin,
      ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const page = await env.browser.newPage();
    page.setDefaultTimeout(BUSY_MS);
    page.setDefaultNavigationTimeout(BUSY_MS);
    const logs = [];
    page.on('console', (m) => logs.push(m.text()));
    page.on('pageerror', (e) => logs.push('page error: ' + e.message));
    await page.emulate({ viewport, userAgent: PHONE_AGENT });
    await page.evaluateOnNewDocument((lang) => {
      Object.defineProperty(navigator, 'language', { get: () => lang });
      Object.defineProperty(navigator, 'languages', { get: () => [lang] });
    }, language);
    return new Phone(page, logs, viewport);
  }

  // Loads the page and waits for the game's first frame; resolves to the milliseconds that took.
  async load(url) {
    const t0 = Date.now();
    await this.page.goto(url, { waitUntil: 'load' });
    await this.waitStarted();
    return Date.now() - t0;
  }

  async reload() {
    await this.page.reload({ waitUntil: 'load' });
    await this.waitStarted();
  }

  async waitStarted() {
    await this.page.waitForFunction('window.tavelonStartedAt !== undefined', { timeout: BUSY_MS });
  }

  cssPoint(x, y) {
    const lb = letterbox(this.viewport.width, this.viewport.height, this.canvas);
    return { x: lb.x + x * lb.scale, y: lb.y + (this.canvas.height - y) * lb.scale };
  }

  // The game's canvas as it stands (it turns with the page); taps are placed on it.
  async canvasSize() {
    const [width, height] = (await this.page.evaluate(() => Module.ccall('tavelon_web_canvas', 'string', [], [])))
      .split(' ').map(Number);
    this.canvas = { width, height };
    return this.canvas;
  }

  // The page turned or resized to width x height (CSS pixels), as a phone turned on its side.
  async turn(width, height) {
    this.viewport = { ...this.viewport, width, height };
    await this.page.setViewport(this.viewport);
    await this.frames(10);
    return this.canvasSize();
  }

  // From the title: the setup panel, the opponent ('Human' or 'CPU'), and the game started.
  async startGame(opponent) {
    await this.tapButton('Game Button');
    await this.frames(40);
    await this.tapButton('Toggle ' + opponent);
    await this.frames(10);
    await this.tapButton('Game Start');
    await this.frames(60);
  }

  // A finger down and up at a canvas point, a few frames apart as a person's tap is.
  async tap(x, y) {
    await this.canvasSize();
    const p = this.cssPoint(x, y);
    await this.page.touchscreen.touchStart(p.x, p.y);
    await this.frames(3);
    await this.page.touchscreen.touchEnd();
    await this.frames(3);
  }

  // The buttons, toggles and fields on screen by name, each with its box on the canvas
  // (left, bottom, right, top), in drawing order.
  async buttons() {
    const text = await this.page.evaluate(() => Module.ccall('tavelon_web_buttons', 'string', [], []));
    return text.split('\n').filter(Boolean).map((line) => {
      const [name, box] = line.split('\t');
      return { name, box: box.split(' ').map(Number) };
    });
  }

  // The texts on screen, in drawing order.
  async texts() {
    const text = await this.page.evaluate(() => Module.ccall('tavelon_web_texts', 'string', [], []));
    return text.split('\n').filter(Boolean);
  }

  // Taps the topmost button of that name, wherever the screen's layout puts it.
  async tapButton(name) {
    const all = await this.buttons();
    const found = all.filter((b) => b.name === name).pop();
    if (!found) throw new Error(`no button '${name}' on screen; there are: ${all.map((b) => b.name).join(', ')}`);
    const [l, b, r, t] = found.box;
    await this.tap((l + r) / 2, (b + t) / 2);
  }

  // Waits for `n` of the browser's animation frames (the game draws one per frame).
  async frames(n) {
    await this.page.evaluate((count) => new Promise((resolve) => {
      let left = count;
      const step = () => (--left <= 0 ? resolve() : requestAnimationFrame(step));
      requestAnimationFrame(step);
    }), n);
  }

  async shot(file) {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    await this.page.screenshot({ path: file });
    return file;
  }

  // The canvas's pixels (RGBA, device pixels) as the page drew them.
  async pixels() {
    return this.page.evaluate(() => {
      const c = document.getElementById('canvas');
      const copy = document.createElement('canvas');
      copy.width = c.width;
      copy.height = c.height;
      const g = copy.getContext('2d');
      g.drawImage(c, 0, 0);
      const d = g.getImageData(0, 0, c.width, c.height).data;
      // Sent back as a small grid of mean colours: enough to compare screens, cheap to move.
      const cols = 36, rows = 64, out = [];
      const cw = c.width / cols, ch = c.height / rows;
      for (let r = 0; r < rows; ++r) {
        for (let q = 0; q < cols; ++q) {
          let s0 = 0, s1 = 0, s2 = 0, n = 0;
          for (let y = Math.floor(r * ch); y < Math.floor((r + 1) * ch); y += 2) {
            for (let x = Math.floor(q * cw); x < Math.floor((q + 1) * cw); x += 2) {
              const i = (y * c.width + x) * 4;
              s0 += d[i]; s1 += d[i + 1]; s2 += d[i + 2]; ++n;
            }
          }
          out.push([s0 / n, s1 / n, s2 / n]);
        }
      }
      return { cols, rows, cells: out };
    });
  }

  // The picture once it holds still: two looks `gap` frames apart that differ by less than
  // `calm` (a fade or a slide has ended), after at most `tries` looks.
  async settled({ gap = 10, calm = 0.3, tries = 20 } = {}) {
    let last = await this.pixels();
    for (let i = 0; i < tries; ++i) {
      await this.frames(gap);
      const now = await this.pixels();
      if (diff(now, last) < calm) return now;
      last = now;
    }
    return last;
  }

  // The faults of the shown layout as the game's own check finds them on a touch screen of this
  // page's CSS pixels (targets 44 px, texts 12 px, nothing off the canvas or overlapping).
  async layoutFaults() {
    const canvas = await this.canvasSize();
    const box = await this.page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { width: r.width, height: r.height };
    });
    const perUnit = Math.min(box.width / canvas.width, box.height / canvas.height);
    const text = await this.page.evaluate((u) => Module.ccall('tavelon_web_layout', 'string', ['number'], [u]), perUnit);
    return text.split('\n').filter(Boolean);
  }

  // The share of the page's pixels the game drew: the canvas's part of the page, less the black
  // of any band inside it.
  async coverage() {
    return this.page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      const shown = (Math.min(r.right, innerWidth) - Math.max(r.left, 0)) * (Math.min(r.bottom, innerHeight) - Math.max(r.top, 0));
      const copy = document.createElement('canvas');
      copy.width = c.width;
      copy.height = c.height;
      const g = copy.getContext('2d');
      g.drawImage(c, 0, 0);
      const d = g.getImageData(0, 0, c.width, c.height).data;
      let drawn = 0, n = 0;
      for (let i = 0; i < d.length; i += 4 * 7, ++n) if (d[i] | d[i + 1] | d[i + 2]) ++drawn;
      return (shown / (innerWidth * innerHeight)) * (drawn / n);
    });
  }

  // A stored value as the game's store holds it ("" when absent).
  async stored(key) {
    return this.page.evaluate((k) => Module.ccall('tavelon_web_store_text', 'string', ['string'], [k]), key);
  }

  // The game kept for later that was played last ("" when none): the first of the list's ids.
  async keptGame() {
    const ids = (await this.stored('KeptGameList')).split(' ').filter(Boolean);
    return ids.length ? this.stored('KeptGame.' + ids[0]) : '';
  }
}

// Mean colour difference (0..255) between two grids over a part of the screen given in
// fractions (x0, y0, x1, y1 from the top left).
export function diff(a, b, x0 = 0, y0 = 0, x1 = 1, y1 = 1) {
  let sum = 0, n = 0;
  for (let r = Math.floor(y0 * a.rows); r < Math.ceil(y1 * a.rows); ++r) {
    for (let q = Math.floor(x0 * a.cols); q < Math.ceil(x1 * a.cols); ++q) {
      const i = r * a.cols + q;
      for (let k = 0; k < 3; ++k) sum += Math.abs(a.cells[i][k] - b.cells[i][k]);
      n += 3;
    }
  }
  return n ? sum / n : 0;
}

// The moves of the game on the board, as the store keeps it after every move.
export async function keptMoves(phone) {
  const text = await phone.keptGame();
  return text ? JSON.parse(text).kifu.split(' ').filter(Boolean) : [];
}

// Waits (in frames, not time) until `check` holds; false when it never did.
export async function until(phone, check, { gap = 10, tries = 60 } = {}) {
  for (let i = 0; i < tries; ++i) {
    if (await check()) return true;
    await phone.frames(gap);
  }
  return check();
}

// A move typed on the keyboard, then Enter, and the frames until the store has it.
export async function typeMove(phone, text, count) {
  await phone.page.keyboard.type(text);
  await phone.page.keyboard.press('Enter');
  const played = await until(phone, async () => (await keptMoves(phone)).length === count);
  if (!played) throw new Error(`'${text}' was not played (the game has ${(await keptMoves(phone)).length} moves, not ${count})`);
}

// From a fresh page: a two-player game started, the legend of the board's marks closed.
export async function twoPlayerGame(phone) {
  await phone.load(phone.url);
  await phone.frames(20);
  await phone.startGame('Human');
  await phone.tapButton('Close Button');  // shown before the first game
  await phone.frames(10);
}

// A browser of the test's own (a fresh store) with the phone's page; closed after the test.
export async function opened(t, dist, options = {}, browserOptions = {}) {
  const env = await startBrowser(dist, browserOptions);
  t.after(() => env.close());
  const phone = await Phone.open(env, options);
  phone.url = env.url;
  phone.env = env;
  return phone;
}

// A 2D board's square, the board in the middle of the upright canvas (720 x 1280, or as long as
// the phone): x = middle + (file - 3.5) * 80.22, y = middle + (rank - 3.5) * 80.22.
export function square(canvas, name) {
  const file = name.charCodeAt(0) - 97, rank = Number(name[1]) - 1;
  return [canvas.width / 2 + (file - 3.5) * 80.22, canvas.height / 2 + (rank - 3.5) * 80.22];
}

// A move by two taps on the 2D board, and the slide after it.
export async function tapMove(phone, from, to) {
  const canvas = await phone.canvasSize();
  await phone.tap(...square(canvas, from));
  await phone.frames(4);
  await phone.tap(...square(canvas, to));
  await phone.frames(40);
}
