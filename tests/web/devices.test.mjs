// The page on more than a phone held upright and touched: a hardware keyboard, a file dropped on
// it, a wide window turned upright during a game, the first sound, the home-screen icons.
// Each test has a browser of its own (a fresh store).   node --test tests/web/
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import zlib from 'node:zlib';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startBrowser, Phone, keptMoves, until, typeMove, twoPlayerGame, opened } from './phone.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const dist = process.env.TAVELON_WEB_DIST || path.join(root, 'build-web/dist');
const shots = process.env.TAVELON_WEB_SHOTS || path.join(root, 'build-web/shots');

const failures = (phone) => phone.logs.filter((l) => /page error|Aborted|RuntimeError/.test(l));

test('a hardware keyboard plays typed moves, refuses a wrong one and takes back with Ctrl+Z', async (t) => {
  const phone = await opened(t, dist);
  await twoPlayerGame(phone);
  // Coordinates and the short form, castling included.
  const moves = ['e2e4', 'e7e5', 'Nf3', 'Nc6', 'Bc4', 'Bc5', 'O-O'];
  for (let i = 0; i < moves.length; ++i) await typeMove(phone, moves[i], i + 1);
  await phone.shot(path.join(shots, 'web_keys_castled.png'));
  await phone.tapButton('Copy PGN Button');
  await phone.frames(10);
  const pgn = await phone.page.evaluate(() => navigator.clipboard.readText());
  assert.match(pgn, /1\. e4 e5 2\. Nf3 Nc6 3\. Bc4 Bc5 4\. O-O \*/);
  // Black's king cannot go there: nothing is played and the entry says why.
  await phone.page.keyboard.type('Ke6');
  await phone.page.keyboard.press('Enter');
  await phone.frames(30);
  assert.equal((await keptMoves(phone)).length, 7);
  const said = (await phone.texts()).join('\n');
  assert.match(said, /Ke6/, `the entry stays on screen with its reason:\n${said}`);
  await phone.page.keyboard.press('Escape');
  await phone.frames(10);
  await phone.page.keyboard.down('Control');
  await phone.page.keyboard.press('z');
  await phone.page.keyboard.up('Control');
  // It asks first; Enter answers with the dialog's default button.
  assert.ok(await until(phone, async () => (await phone.texts()).includes('Take back the last two moves?')),
            'Ctrl+Z asks to take back');
  assert.equal((await keptMoves(phone)).length, 7);
  await phone.page.keyboard.press('Enter');
  assert.ok(await until(phone, async () => (await keptMoves(phone)).length === 5), 'Enter took back two moves');
  assert.deepEqual(failures(phone), []);
});

test('a .pgn file dropped on the page goes into the next free slots, with what became of each game', async (t) => {
  const phone = await opened(t, dist);
  await phone.load(phone.url);
  await phone.frames(20);
  const pgn = '[White "A"]\n[Black "B"]\n\n1. d4 d5 2. c4 {a comment} (2. Nf3) 1/2-1/2\n\n' +
              '[White "C"]\n[Black "D"]\n\n1. e4 e5 2. Ke3 1-0\n';
  // As a browser hands a drop to the page: a drag's data with the files, on the canvas.
  await phone.page.evaluate((text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], 'games.pgn', { type: 'application/x-chess-pgn' }));
    const canvas = document.getElementById('canvas');
    canvas.dispatchEvent(new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true }));
    canvas.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, pgn);
  // From the title the saved-games screen opens and says what came in.
  const shown = await until(phone, async () => (await phone.texts()).some((l) => /Imported 1 game/.test(l)));
  await phone.shot(path.join(shots, 'web_dropped.png'));
  const said = (await phone.texts()).join('\n');
  assert.ok(shown, `the import is reported:\n${said}`);
  assert.match(said, /Game 2: move 2\. Ke3 cannot be played/);
  assert.match(await phone.stored('UserLogSave1'), /A - B/);
  assert.equal(await phone.stored('UserLogSave2'), '', 'the refused game is not stored');
  // The page's copy of the file is gone once the game has read it.
  assert.deepEqual(await phone.page.evaluate(() => FS.readdir('/tmp/drop1').filter((f) => f[0] !== '.')), []);
  assert.deepEqual(failures(phone), []);
});

test('a wide page gets the landscape layout, and turning it upright mid-game keeps the game', async (t) => {
  const laptop = { width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: true };
  const phone = await opened(t, dist, { viewport: laptop });
  await twoPlayerGame(phone);
  assert.deepEqual(await phone.canvasSize(), { width: 1280, height: 720 });
  await typeMove(phone, 'e2e4', 1);
  await phone.shot(path.join(shots, 'web_landscape_game.png'));
  const before = await keptMoves(phone);

  assert.deepEqual(await phone.turn(720, 1280), { width: 720, height: 1280 });
  await phone.frames(20);
  await phone.shot(path.join(shots, 'web_turned_game.png'));
  assert.deepEqual(await keptMoves(phone), before, 'the game is the same after the turn');
  await typeMove(phone, 'e7e5', 2);
  // Still the game screen, its buttons laid out for the upright page.
  const names = (await phone.buttons()).map((b) => b.name);
  assert.ok(names.includes('Copy PGN Button'), names.join(', '));

  assert.deepEqual(await phone.turn(1280, 720), { width: 1280, height: 720 });
  await phone.frames(20);
  await typeMove(phone, 'Nf3', 3);
  assert.deepEqual(failures(phone), []);
});

test('sound waits for the first gesture: no audio context before it, the music starts with it', async (t) => {
  const phone = await opened(t, dist);
  // Puppeteer's own evaluate counts as a gesture of the player, so the page is read here through
  // the browser's protocol without one.
  const cdp = await phone.page.createCDPSession();
  const look = async (expression) =>
    (await cdp.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true, userGesture: false }))
      .result.value;
  // The page's animation frames, counted as phone.frames does, with no gesture either.
  const frames = (n) => look(`new Promise((resolve) => {
    let left = ${n};
    const step = () => (--left <= 0 ? resolve(true) : requestAnimationFrame(step));
    requestAnimationFrame(step);
  })`);
  const audio = () => look(`JSON.stringify(!window.Module || !Module.tavelonAudio || window.tavelonStartedAt === undefined ? null : {
    gesture: navigator.userActivation.hasBeenActive,
    context: Module.tavelonAudio.ctx ? Module.tavelonAudio.ctx.state : null,
    music: Object.values(Module.tavelonAudio.sources).some((s) => s.playing && s.loop),
    heard: Object.values(Module.tavelonAudio.sources).some((s) => s.playing && s.loop && !!s.node)})`).then(JSON.parse);
  // Looks every 10 frames until `done` holds of what it sees (bounded); gives the last look.
  const watch = async (done, tries = 600) => {
    let now = await audio();
    for (let i = 0; i < tries && !(now && done(now)); ++i) {
      await frames(10);
      now = await audio();
    }
    return now;
  };
  await phone.page.goto(phone.url, { waitUntil: 'load' });
  // The title asks for its music while nobody has touched the page yet.
  assert.deepEqual(await watch((a) => a.music), { gesture: false, context: null, music: true, heard: false });
  // A finger going down is no gesture yet; lifting it is.
  const p = phone.cssPoint(360, 1000);
  await phone.page.touchscreen.touchStart(p.x, p.y);
  await frames(10);
  assert.equal((await audio()).context, null, 'no context on a finger going down');
  await phone.page.touchscreen.touchEnd();
  const now = await watch((a) => a.context === 'running');
  assert.deepEqual(now, { gesture: true, context: 'running', music: true, heard: true });
  assert.deepEqual(phone.logs.filter((l) => /AudioContext|audio:/.test(l)), [], 'the browser had nothing to warn about');
  assert.deepEqual(failures(phone), []);
});

// A PNG's size and the alpha of its top-left pixel (the first pixel of a row reads the same under
// every filter, there being nothing left of it or above it).
function png(file) {
  const b = fs.readFileSync(file);
  assert.equal(b.toString('latin1', 1, 4), 'PNG', `${file} is a PNG`);
  const idat = [];
  for (let at = 8; at < b.length;) {
    const len = b.readUInt32BE(at), type = b.toString('latin1', at + 4, at + 8);
    if (type === 'IDAT') idat.push(b.subarray(at + 8, at + 8 + len));
    at += 12 + len;
  }
  assert.equal(b[25], 6, `${file} is RGBA`);
  const rows = zlib.inflateSync(Buffer.concat(idat));
  return { width: b.readUInt32BE(16), height: b.readUInt32BE(20), cornerAlpha: rows[4] };
}

test('the page names the game\'s icon in PNG: 180 opaque for iOS, 192 and 512 in the manifest, kept offline', () => {
  const html = fs.readFileSync(path.join(dist, 'index.html'), 'utf8');
  const apple = html.match(/<link rel="apple-touch-icon" href="([^"]+)"/);
  assert.ok(apple, 'index.html names an apple-touch-icon');
  // iOS shows transparent corners black: this one has the page's colour there.
  assert.deepEqual(png(path.join(dist, apple[1])), { width: 180, height: 180, cornerAlpha: 255 });
  const manifest = JSON.parse(fs.readFileSync(path.join(dist, 'manifest.webmanifest'), 'utf8'));
  const icons = manifest.icons.map((i) => {
    const p = png(path.join(dist, i.src));
    assert.equal(i.type, 'image/png');
    assert.equal(i.sizes, `${p.width}x${p.height}`, `${i.src} is as large as the manifest says`);
    return p;
  });
  assert.deepEqual(icons.map((i) => [i.width, i.cornerAlpha]), [[192, 0], [512, 0]]);
  // The service worker keeps them for a start without a network.
  const sw = fs.readFileSync(path.join(dist, 'sw.js'), 'utf8');
  for (const f of [apple[1], ...manifest.icons.map((i) => i.src)]) assert.ok(sw.includes(`'${f}'`), `sw.js keeps ${f}`);
});
