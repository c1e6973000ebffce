// The page and the browser's storage: refused or full storage, two tabs of one store, a new
// build reaching a phone that has the old one offline, and files damaged on their way.
// Each test has a browser of its own.   node --test tests/web/
import { test } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { PHONE, Phone, keptMoves, until, typeMove, twoPlayerGame, opened } from './phone.mjs';

// The smaller phone of the two the tests hold.
const SMALL = { ...PHONE, width: 360, height: 640 };

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const dist = process.env.TAVELON_WEB_DIST || path.join(root, 'build-web/dist');
const shots = process.env.TAVELON_WEB_SHOTS || path.join(root, 'build-web/shots');

const failures = (phone) => phone.logs.filter((l) => /page error|Aborted|RuntimeError/.test(l));

// The page's notice line, "" while none is shown.
const notice = (phone) => phone.page.evaluate(() => {
  const n = document.getElementById('notice');
  return n && n.style.display !== 'none' ? n.textContent : '';
});
// The loading box's message (also where the loader asks something), and its button.
const loaderSays = (phone) => phone.page.evaluate(() => {
  const l = document.getElementById('loading'), b = document.getElementById('ask');
  return l.style.display === 'none' ? '' : document.getElementById('label').textContent + (b ? ` [${b.textContent}]` : '');
});
const started = (phone) => phone.page.evaluate(() => window.tavelonStartedAt !== undefined);
// Waits in wall time where the page may draw no frames (it has not started, or stopped).
async function waitFor(check, what, ms = 120000, last = () => '') {
  for (const end = Date.now() + ms; Date.now() < end;) {
    if (await check()) return;
    await new Promise((r) => setTimeout(r, 200));
  }
  assert.fail(`waited in vain for ${what} ${last()}`);
}

function copyDist(to) {
  fs.mkdirSync(to, { recursive: true });
  for (const f of fs.readdirSync(dist)) fs.copyFileSync(path.join(dist, f), path.join(to, f));
  return to;
}

test('with site data blocked the game starts, says once why nothing is kept, and plays', async (t) => {
  const phone = await opened(t, dist, { viewport: SMALL }, { blockSiteData: true });
  await twoPlayerGame(phone);
  assert.equal(await phone.page.evaluate(() => { try { return String(localStorage.length); } catch (e) { return e.name; } }),
               'SecurityError', 'the browser refuses the page its storage');
  assert.ok(await until(phone, async () => (await notice(phone)) !== ''), 'a notice is shown');
  await phone.shot(path.join(shots, 'web_storage_blocked.png'));
  assert.match(await notice(phone), /Nothing can be kept in this browser \(it blocks site data for this page\)/);
  await phone.page.tap('#notice-close');
  await typeMove(phone, 'e2e4', 1);
  await typeMove(phone, 'e7e5', 2);
  assert.equal(await notice(phone), '', 'said once');
  assert.deepEqual(failures(phone), []);
});

test('with storage full the game says so, plays, and keeps the game once there is room again', async (t) => {
  const phone = await opened(t, dist);
  const origin = new URL(phone.url).origin;
  // The origin's storage full before the game comes: local storage filled, IndexedDB given no room.
  await phone.page.goto(phone.url + 'manifest.webmanifest');
  await phone.page.evaluate(() => {
    for (let size = 1 << 20, i = 0; size >= 1;) {
      try { localStorage.setItem('filler' + i++, 'x'.repeat(size)); } catch (e) { size >>= 1; }
    }
  });
  const cdp = await phone.page.createCDPSession();
  await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
  await twoPlayerGame(phone);
  await typeMove(phone, 'e2e4', 1);
  assert.ok(await until(phone, async () => (await notice(phone)) !== ''), 'a notice is shown');
  assert.match(await notice(phone), /Nothing can be kept in this browser \(its storage is full\)/);
  await typeMove(phone, 'e7e5', 2);
  // Room again: the game keeps trying and keeps what it has, without another move.
  await phone.page.evaluate(() => { for (const k of Object.keys(localStorage)) if (k.startsWith('filler')) localStorage.removeItem(k); });
  await cdp.send('Storage.overrideQuotaForOrigin', { origin });
  assert.ok(await until(phone, async () => (await phone.page.evaluate(() => Module.ccall('tavelon_web_store_kept_nowhere', 'number', [], []))) === 0,
                        { gap: 30, tries: 200 }), 'saved once there was room');
  await phone.reload();
  assert.deepEqual(await keptMoves(phone), ['Pe2_Pe4', 'Pe7_Pe5']);
  assert.deepEqual(failures(phone), []);
});

test('a second tab says the game is open elsewhere and takes the store over without losing a move', async (t) => {
  const first = await opened(t, dist);
  await twoPlayerGame(first);
  await typeMove(first, 'e2e4', 1);
  const second = await Phone.open(first.env, { viewport: SMALL });
  await second.page.goto(first.url, { waitUntil: 'load' });
  await waitFor(async () => /open in another tab/.test(await loaderSays(second)), 'the second tab\'s notice');
  assert.equal(await loaderSays(second), 'Tavelon Chess is open in another tab. [Continue here]');
  assert.equal(await started(second), false, 'the second tab does not start a game of its own');
  await second.shot(path.join(shots, 'web_second_tab.png'));
  // The first tab plays on meanwhile.
  await first.page.bringToFront();
  await typeMove(first, 'e7e5', 2);
  await second.page.bringToFront();
  await second.page.tap('#ask');
  await second.waitStarted();
  await waitFor(async () => /goes on in another tab/.test(await loaderSays(first)), 'the first tab\'s notice');
  assert.equal(await loaderSays(first), 'The game goes on in another tab. [Continue here]');
  await first.shot(path.join(shots, 'web_first_tab_handed_over.png'));
  assert.deepEqual(await keptMoves(second), ['Pe2_Pe4', 'Pe7_Pe5'], 'nothing lost in the handing over');
  await second.shot(path.join(shots, 'web_second_tab_took_over.png'));
  // What the second tab does now is kept; the first one writes nothing any more.
  await second.frames(60);
  await first.page.bringToFront();
  await first.page.keyboard.type('Nf3');
  await first.page.keyboard.press('Enter');
  await new Promise((r) => setTimeout(r, 1000));
  await second.page.bringToFront();
  await second.reload();
  assert.deepEqual(await keptMoves(second), ['Pe2_Pe4', 'Pe7_Pe5']);
  assert.deepEqual([...failures(first), ...failures(second)], []);
});

test('every packed resource is an input of the build\'s data file: an edited text builds anew', (t) => {
  const build = path.dirname(dist);
  if (!fs.existsSync(path.join(build, 'build.ninja'))) return t.skip(`no Ninja build beside ${dist}`);
  const inputs = execFileSync('ninja', ['-C', build, '-t', 'query', 'tavelon.js'], { encoding: 'utf8' });
  const resources = fs.readdirSync(path.join(root, 'resources'), { recursive: true, withFileTypes: true })
    .filter((e) => e.isFile()).map((e) => path.join(e.parentPath ?? e.path, e.name));
  assert.ok(resources.some((f) => f.endsWith('Localization.tsv')));
  for (const f of resources) assert.ok(inputs.includes(`| ${f}\n`), `${f} is an input of tavelon.js and tavelon.data`);
});

// The build's own stamping step over a copy of dist/ whose data file has one text changed (in
// place, the same length, so the packed files keep their places): a rebuilt dist/.
function rebuiltWithText(to, from, text) {
  copyDist(to);
  const data = fs.readFileSync(path.join(to, 'tavelon.data'));
  const at = data.indexOf(Buffer.from(from));
  assert.ok(at >= 0 && from.length === text.length, `the data file holds '${from}'`);
  Buffer.from(text).copy(data, at);
  fs.writeFileSync(path.join(to, 'tavelon.data'), data);
  for (const f of ['loader.js', 'sw.js']) fs.rmSync(path.join(to, f));
  const page = path.join(root, 'src/platform/web/page');
  execFileSync('cmake', [`-DDIST=${to}`, `-DPAGE=${page}`, '-P', path.join(root, 'cmake/WebServiceWorker.cmake')]);
  return to;
}

test('a new build reaches a page kept offline behind a server that sends only Last-Modified', async (t) => {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tavelon-update-'));
  t.after(() => fs.rmSync(tmp, { recursive: true, force: true }));
  const before = copyDist(path.join(tmp, 'a'));
  // Made an hour ago: a browser's rule of thumb holds such files fresh for minutes.
  const hourAgo = new Date(Date.now() - 3600 * 1000);
  for (const f of fs.readdirSync(before)) fs.utimesSync(path.join(before, f), hourAgo, hourAgo);
  const after = rebuiltWithText(path.join(tmp, 'b'), ' for beginners\n', ' for newcomers\n');
  const phone = await opened(t, before, {}, { serveOptions: { lastModifiedOnly: true } });
  const cached = () => phone.page.evaluate(async () => {
    const out = {};
    for (const name of await caches.keys()) {
      const c = await caches.open(name);
      out[name] = {};
      for (const req of await c.keys()) {
        const b = new Uint8Array(await (await c.match(req)).arrayBuffer());
        const d = new Uint8Array(await crypto.subtle.digest('SHA-256', b));
        out[name][new URL(req.url).pathname.slice(1)] = Array.from(d, (x) => x.toString(16).padStart(2, '0')).join('');
      }
    }
    return out;
  });
  const buildId = (dir) => /const CACHE = '([^']+)'/.exec(fs.readFileSync(path.join(dir, 'sw.js'), 'utf8'))[1];
  const sha = (dir, f) => crypto.createHash('sha256').update(fs.readFileSync(path.join(dir, f))).digest('hex');
  const subtitle = async () => (await phone.texts()).find((l) => /^Chess for/.test(l));

  await phone.load(phone.url);
  await waitFor(async () => Object.keys(await cached()).includes(buildId(before)), 'the first build cached');
  assert.equal(await subtitle(), 'Chess for beginners');
  phone.env.server.root = after;
  // Each start asks for a new build; the browser fetches it some time after the page's load.
  let seen;
  const updated = async () => {
    seen = await cached();
    return Object.keys(seen).length === 1 && seen[buildId(after)] && seen[buildId(after)]['tavelon-cache-complete'];
  };
  for (let i = 0; i < 12 && !(await updated()); ++i) {
    await phone.reload();
    await waitFor(updated, 'the new build cached', 10000).catch(() => {});
  }
  assert.ok(await updated(), `the new build is cached and the old one gone: ${JSON.stringify(Object.keys(seen))}`);
  await phone.reload();
  await phone.frames(20);
  assert.equal(await subtitle(), 'Chess for newcomers');
  const c = (await cached())[buildId(after)];
  for (const f of ['index.html', 'loader.js', 'tavelon.js', 'tavelon.wasm', 'tavelon.data', 'manifest.webmanifest', 'icon-192.png'])
    assert.equal(c[f], sha(after, f), `${f} is the new build's`);
  assert.deepEqual(failures(phone), []);
});

test('a cut-short wasm or data file is told as damaged, and Reload starts the game once it is whole', async (t) => {
  for (const file of ['tavelon.wasm', 'tavelon.data']) {
    await t.test(file, async (t) => {
      const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tavelon-damaged-'));
      t.after(() => fs.rmSync(tmp, { recursive: true, force: true }));
      const served = copyDist(tmp);
      const whole = fs.readFileSync(path.join(dist, file));
      fs.writeFileSync(path.join(served, file), whole.subarray(0, Math.floor(whole.length * 0.6)));
      const phone = await opened(t, served);
      await phone.page.goto(phone.url, { waitUntil: 'load' });
      await waitFor(async () => /damaged/.test(await loaderSays(phone)), 'the damaged files told');
      assert.equal(await loaderSays(phone), "The game's files are damaged or incomplete: reload [Reload]");
      assert.equal(await started(phone), false);
      await phone.shot(path.join(shots, `web_damaged_${file.split('.')[1]}.png`));
      fs.writeFileSync(path.join(served, file), whole);
      await Promise.all([phone.page.waitForNavigation({ waitUntil: 'load' }), phone.page.tap('#ask')]);
      await phone.waitStarted();
    });
  }
});
