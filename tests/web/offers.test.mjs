// What the page offers where a browser differs from a phone's app: export as a download, paste
// from the clipboard as it is now, no Quit and no store rating, a title typed with spaces, and a
// text field kept above a phone's keyboard. Each test has a browser of its own.
//   node --test tests/web/
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { until, twoPlayerGame, opened } from './phone.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const dist = process.env.TAVELON_WEB_DIST || path.join(root, 'build-web/dist');
const shots = process.env.TAVELON_WEB_SHOTS || path.join(root, 'build-web/shots');

const failures = (phone) => phone.logs.filter((l) => /page error|Aborted|RuntimeError/.test(l));
const says = async (phone, pattern) => (await phone.texts()).some((l) => pattern.test(l));

const PGN = '[Event "Casual"]\n[White "A"]\n[Black "B"]\n[Result "0-1"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n';

test('Paste PGN imports what the clipboard holds now; Export all downloads a .pgn that chess.js reads', async (t) => {
  const phone = await opened(t, dist);
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'tavelon-downloads-'));
  t.after(() => fs.rmSync(downloads, { recursive: true, force: true }));
  const cdp = await phone.env.browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await phone.load(phone.url);
  await phone.frames(20);
  // Copied elsewhere just now: the first tap takes this text, not what the clipboard held before.
  await phone.page.evaluate((text) => navigator.clipboard.writeText(text), PGN);
  await phone.tapButton('Kifu Button');
  await phone.frames(60);
  await phone.tapButton('Paste Button');
  assert.ok(await until(phone, () => says(phone, /Imported 1 game/)), (await phone.texts()).join('\n'));
  assert.match(await phone.stored('UserLogSave1'), /A - B/);
  await phone.page.keyboard.press('Escape');
  await phone.frames(40);
  await phone.tapButton('Export All Button');
  let file;
  assert.ok(await until(phone, () => (file = fs.readdirSync(downloads).find((f) => f.endsWith('.pgn'))) !== undefined),
            'a .pgn file was downloaded');
  assert.match(file, /^tavelon-games-\d{8}-\d{6}\.pgn$/);
  assert.ok(await says(phone, new RegExp(`Handed over as ${file.replace(/\./g, '\\.')}`)), (await phone.texts()).join('\n'));
  await phone.shot(path.join(shots, 'web_exported.png'));
  const read = execFileSync('node', [path.join(root, 'tests/records/read_pgn.js'), path.join(downloads, file)],
    { encoding: 'utf8', env: { ...process.env, NODE_PATH: path.join(here, 'node_modules') } });
  assert.equal(read.trim(), 'f3 e5 g4 Qh4#');
  assert.deepEqual(failures(phone), []);
});

test('Paste PGN says so when the browser refuses the game the clipboard', async (t) => {
  const phone = await opened(t, dist);
  const cdp = await phone.env.browser.target().createCDPSession();
  await cdp.send('Browser.setPermission',
                 { permission: { name: 'clipboard-read' }, setting: 'denied', origin: new URL(phone.url).origin });
  await phone.load(phone.url);
  await phone.frames(20);
  await phone.tapButton('Kifu Button');
  await phone.frames(60);
  await phone.tapButton('Paste Button');
  assert.ok(await until(phone, () => says(phone, /The browser did not let the game read the clipboard/)),
            (await phone.texts()).join('\n'));
  assert.equal(await phone.stored('UserLogSave1'), '');
});

// Fool's mate typed on the keyboard, up to the result panel.
async function foolsMate(phone) {
  for (const m of ['f3', 'e5', 'g4', 'Qh4']) {
    await phone.page.keyboard.type(m);
    await phone.page.keyboard.press('Enter');
    await phone.frames(40);
  }
  assert.ok(await until(phone, async () => (await phone.buttons()).some((b) => b.name === 'Again Button')), 'the game ended');
}

test('no Quit and no store rating in a browser; a title typed with a space, its field above the keyboard', async (t) => {
  const phone = await opened(t, dist);
  await phone.load(phone.url);
  await phone.frames(20);
  // The back key on the title: a tab is the player's to close, nothing asks to quit.
  await phone.page.keyboard.press('Escape');
  await phone.frames(40);
  assert.ok(!(await says(phone, /^Quit/)), (await phone.texts()).join('\n'));
  assert.ok(!(await phone.buttons()).some((b) => b.name === 'Right Button'));

  // Three results: where a store opens the rating question would come now.
  await twoPlayerGame(phone);
  for (let game = 0; game < 3; ++game) {
    if (game > 0) {
      await phone.tapButton('Again Button');
      await phone.frames(60);
    }
    await foolsMate(phone);
  }
  await phone.frames(60);
  assert.equal(await phone.stored('AppRateCountSave'), '3', 'the results were counted');
  assert.ok(!(await says(phone, /enjoying|Rate now/)), (await phone.texts()).join('\n'));

  // Turned on its side, the title field of the save panel and a keyboard over the bottom half.
  await phone.turn(844, 390);
  await phone.frames(20);
  await phone.tapButton('Kifu Save Button');
  await phone.frames(30);
  await phone.tapButton('Input Field Game');
  await phone.frames(5);
  const keyboard = (height) => phone.page.evaluate((h) => {
    if (h) Object.defineProperty(window.visualViewport, 'height', { get: () => h, configurable: true });
    else delete window.visualViewport.height;
    window.visualViewport.dispatchEvent(new Event('resize'));
    return Module.tavelonLift || 0;
  }, height);
  const visible = 170;
  const lift = await keyboard(visible);
  const field = (await phone.buttons()).filter((b) => b.name === 'Input Field Game').pop();
  const [l, b, r, top] = field.box;
  const upper = phone.cssPoint(l, top).y - lift, lower = phone.cssPoint(r, b).y - lift;
  await phone.shot(path.join(shots, 'web_field_above_keyboard.png'));
  assert.ok(lift > 0 && upper >= 0 && lower <= visible, `the field spans ${upper}..${lower} px of ${visible} (lifted ${lift})`);
  await phone.page.keyboard.type('Fool mate');
  await phone.frames(5);
  assert.equal(await keyboard(0), 0, 'the page goes back down with the keyboard');
  await phone.tapButton('Save Button');
  await phone.frames(30);
  assert.match(await phone.stored('UserLogSave1'), /Fool mate/);
  assert.deepEqual(failures(phone), []);
});
