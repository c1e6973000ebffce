// The browser build in a real browser: Debian's chromium, headless with software WebGL, as a
// phone (touch, 390 x 844, pixel ratio 3). Plays by touch, then reloads the page and finds what
// was stored. Screenshots go to $TAVELON_WEB_SHOTS (default build-web/shots).
//   node --test tests/web/            (after scripts/web --build-only)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startBrowser, Phone, diff, tapMove } from './phone.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const dist = process.env.TAVELON_WEB_DIST || path.join(root, 'build-web/dist');
const shots = process.env.TAVELON_WEB_SHOTS || path.join(root, 'build-web/shots');

// The buttons the test taps, by the names the screens give them. The legend of the board's
// marks shows itself once, before the first ordinary game ('Close Button' there).


// The log entries of the first saved slots (the title is one of their fields).
async function savedTitles(phone) {
  const out = [];
  for (let i = 0; i < 3; ++i) out.push(await phone.stored('UserLogSave' + i));
  return out.join('|');
}

const move = tapMove;

test('the game in a phone browser, played by touch, keeps what it stored across a reload', async (t) => {
  const env = await startBrowser(dist);
  t.after(() => env.close());
  const phone = await Phone.open(env);
  const failures = () => phone.logs.filter((l) => /page error|Aborted|RuntimeError/.test(l));

  await t.test('loads and draws the title', async () => {
    const ms = await phone.load(env.url);
    await phone.frames(20);
    await phone.shot(path.join(shots, 'web_title.png'));
    const title = await phone.pixels();
    // Not one colour: the title's band, texts and buttons are there.
    const flat = { ...title, cells: title.cells.map(() => title.cells[0]) };
    assert.ok(diff(title, flat) > 10, 'the title is drawn');
    assert.deepEqual(failures(), []);
    t.diagnostic(`first frame after ${ms} ms`);
  });

  await t.test('two players: fool\'s mate by touch', async () => {
    await phone.startGame('Human');
    await phone.shot(path.join(shots, 'web_game_legend.png'));
    const legend = await phone.pixels();
    await phone.tapButton('Close Button');
    await phone.frames(10);
    const start = await phone.pixels();
    await phone.shot(path.join(shots, 'web_game_start.png'));
    // The legend covered the board; "Got it" uncovered it.
    assert.ok(diff(start, legend, 0.15, 0.3, 0.85, 0.7) > 20, 'the legend closed');
    await move(phone, 'f2', 'f3');
    await move(phone, 'e7', 'e5');
    await move(phone, 'g2', 'g4');
    // Copy PGN puts the game so far on the system clipboard, not only in the game's memory.
    // The browser's clipboard answers asynchronously: looked at until the text is there.
    await phone.tapButton('Copy PGN Button');
    const opening = /1\. f3 e5 2\. g4 \*/;
    let pgn = '';
    for (let i = 0; i < 60 && !opening.test(pgn); ++i) {
      await phone.frames(5);
      pgn = await phone.page.evaluate(() => navigator.clipboard.readText());
    }
    assert.match(pgn, opening);
    await move(phone, 'd8', 'h4');
    await phone.frames(90);
    await phone.shot(path.join(shots, 'web_foolsmate.png'));
    const mate = await phone.pixels();
    // The result panel covers the middle of the screen.
    assert.ok(diff(mate, start, 0.15, 0.3, 0.85, 0.7) > 20, 'the result is shown');
    // The finished game is in the log.
    assert.match(await phone.stored('LogDataNew'), /\S/);

  });

  await t.test('saves the finished game under a title typed on the keyboard', async () => {
    await phone.tapButton('Kifu Save Button');
    await phone.frames(30);
    await phone.tapButton('Input Field Game');
    await phone.frames(5);
    await phone.page.keyboard.type('Fool');
    await phone.frames(5);
    await phone.shot(path.join(shots, 'web_save_title.png'));
    await phone.tapButton('Save Button');
    await phone.frames(30);
    await phone.shot(path.join(shots, 'web_saved.png'));
    assert.match(await savedTitles(phone), /Fool/);
    // "Game saved" is confirmed, then the result panel leads back to the title.
    await phone.tapButton('Ok Button');
    await phone.frames(30);
    await phone.tapButton('Title Button');
    await phone.frames(60);
  });

  await t.test('against the computer: a move and its answer', async () => {
    await phone.startGame('CPU');
    const before = await phone.pixels();
    await move(phone, 'e2', 'e4');
    const played = await phone.pixels();
    // Black's half of the board (the top) changes once the computer has answered; at level 1 that
    // may come before the white pawn's slide has ended.
    let answered = 0;
    for (let i = 0; i < 40 && answered <= 0.5; ++i) {
      answered = diff(await phone.pixels(), before, 0.05, 0.28, 0.95, 0.5);
      if (answered <= 0.5) await phone.frames(15);
    }
    await phone.shot(path.join(shots, 'web_cpu_answer.png'));
    assert.ok(diff(played, before, 0.05, 0.5, 0.95, 0.72) > 0.5, 'the touch moved a white pawn');
    assert.ok(answered > 0.5, 'the computer answered');
    // Leaving a game under way asks first; it is kept for later.
    await phone.tapButton('Back Button');
    await phone.frames(30);
    await phone.tapButton('Keep');
    await phone.frames(60);
    assert.match(await phone.keptGame(), /\S/, 'the game is kept');
  });

  let japaneseTitle;
  await t.test('switches the language to Japanese', async () => {
    const english = await phone.settled();
    await phone.tapButton('Setting Button');
    await phone.frames(40);
    await phone.tapButton('Toggle JP');
    await phone.frames(10);
    await phone.tapButton('Close Button');
    await phone.frames(60);
    japaneseTitle = await phone.settled();
    await phone.shot(path.join(shots, 'web_title_ja.png'));
    const changed = diff(japaneseTitle, english, 0.1, 0.5, 0.9, 0.9);
    assert.ok(changed > 1, `the title's texts changed (by ${changed.toFixed(2)})`);
  });

  await t.test('after a reload: the language, the game in the log and the saved slot are there', async () => {
    const log = await phone.stored('LogDataNew');
    const kept = await phone.keptGame();
    await phone.reload();
    await phone.frames(30);
    const again = await phone.settled();
    await phone.shot(path.join(shots, 'web_reload_title.png'));
    const apart = diff(again, japaneseTitle, 0, 0.3, 1, 1);
    assert.ok(apart < 2, `the title is in Japanese again (apart by ${apart.toFixed(2)})`);
    assert.equal(await phone.stored('LogDataNew'), log);
    assert.equal(await phone.keptGame(), kept);
    assert.match(log, /\S/);
    assert.match(await savedTitles(phone), /Fool/);
    await phone.tapButton('Kifu Button');
    await phone.frames(60);
    await phone.shot(path.join(shots, 'web_reload_saved.png'));
    assert.deepEqual(failures(), []);
  });
});
