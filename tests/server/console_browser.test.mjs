// The console in headless Chromium (Debian's, through puppeteer-core): sign in, change a setting
// and see the game's list serve it, see charts drawn from a short burst of installs and games, and
// read a game as PGN. Run by ctest (tests/server, copied next to puppeteer-core in the build
// folder) with TAVELON_SERVER_BIN naming the built server.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const BIN = process.env.TAVELON_SERVER_BIN;
const PASSWORD = 'console-browser-password';
const BUSY_MS = 180000;

function findChromium() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      const found = execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
      if (found) return found;
    } catch {
      // not this one
    }
  }
  return null;
}

async function startServer(data) {
  execFileSync(BIN, ['set-password', '--data', data], { input: PASSWORD + '\n', stdio: ['pipe', 'ignore', 'ignore'] });
  const child = spawn(BIN, ['--data', data, '--listen', '127.0.0.1:0', '--rate-limit', '0'], { stdio: ['ignore', 'pipe', 'pipe'],
                                                                                                env: { ...process.env, TAVELON_SERVER_LOG_ALL: '1' } });
  child.log = '';
  child.stderr.on('data', (d) => { child.log += d; });
  const port = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('the server did not say it listens')), BUSY_MS);
    child.stdout.on('data', (d) => {
      text += d;
      const m = /listening on http:\/\/127\.0\.0\.1:(\d+)\n/.exec(text);
      if (m) { clearTimeout(timer); resolve(Number(m[1])); }
    });
    child.on('exit', (code) => reject(new Error('the server ended with ' + code)));
  });
  return { child, base: `http://127.0.0.1:${port}` };
}

async function post(base, p, fields) {
  const r = await fetch(base + p, { method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
                                     body: new URLSearchParams(fields).toString() });
  return r.json();
}

const kFoolsMate = { kifu: 'Pf2_Pf3 Pe7_Pe5 Pg2_Pg4 Qd8_Qh4', count50: '0 0 0 0 1' };
const kScholar = { kifu: 'Pe2_Pe4 Pe7_Pe5 Qd1_Qh5 Nb8_Nc6 Bf1_Bc4 Ng8_Nf6 Qh5_Qf7_Pf7', count50: '0 0 0 1 2 3 4 0' };

// A short burst as the game sends it: installs register, play, finish lessons; the identities.
async function burst(base) {
  const ids = [];
  for (let i = 0; i < 6; ++i) {
    const { user } = await post(base, '/User/Register', { language: 'English', appVer: i < 4 ? '1.4.0' : '1.3.0', model: 'Phone' });
    ids.push(user.generateId, user.publicId);
    const game = i % 2 ? kFoolsMate : kScholar;
    const r = await post(base, '/Tavelon/History/InsertKifu', {
      generate_id: user.generateId, ...game, drop_type: 0, handicap: 0, cpu_level: i % 2 ? -1 : 1 + (i % 3),
      result: i % 2 ? 1 : 0, play_time: 30, play_count: i % 2 ? 4 : 7, play_order: 0, play_unique: 0, app_ver: 14 });
    assert.equal(r.error, '');
    await post(base, '/Tavelon/History/UpdateTutorial', { generate_id: user.generateId, tutorial: i < 3 ? 3 : 1, app_ver: 14 });
    // Refused ones too: an unknown identity, a broken record.
    await post(base, '/User/Login', { generateId: user.generateId + 'x', appVer: '1', model: 'Phone' });
    await post(base, '/Tavelon/History/InsertKifu', { generate_id: user.generateId, kifu: 'Pe2_Pe5', count50: '0 0' });
  }
  await post(base, '/FeedBack/Send', { generate_id: ids[0], type: 0, comment: '<img src=x onerror=alert(1)> 駒が動かない', app_ver: '1.4.0' });
  return ids;
}

test('the console in a browser', { skip: !BIN ? 'TAVELON_SERVER_BIN is not set' : !findChromium() ? 'no chromium on PATH (scripts/setup --web installs it)' : false }, async (t) => {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'tavelon-console-'));
  const { child, base } = await startServer(data);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tavelon-chromium-'));
  const args = ['--disable-background-networking', '--disable-component-update', '--no-first-run', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, userDataDir: profile,
                                           timeout: BUSY_MS, protocolTimeout: 2 * BUSY_MS });
  t.after(async () => {
    await browser.close();
    child.kill('SIGTERM');
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(data, { recursive: true, force: true });
  });
  const ids = await burst(base);
  const page = await browser.newPage();
  page.setDefaultTimeout(BUSY_MS);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));

  await t.test('a wrong password opens nothing, the right one the console', async () => {
    await page.goto(base + '/console/');
    await page.type('#password', 'not-the-password');
    await Promise.all([page.waitForNavigation(), page.click('#signin')]);
    assert.equal(await page.$eval('#message', (e) => e.textContent), 'Wrong password.');
    assert.equal(await page.$('nav'), null);
    await page.type('#password', PASSWORD);
    await Promise.all([page.waitForNavigation(), page.click('#signin')]);
    await page.waitForSelector('body[data-loaded="settings"]');
    // The session cookie is out of the page script's reach.
    assert.equal(await page.evaluate(() => document.cookie), '');
  });

  await t.test('a changed setting is served to the game at once', async () => {
    await page.$eval('#general6 input[name=string2]', (e) => { e.value = ''; });
    await page.type('#general6 input[name=string2]', 'https://club.example/news');
    await page.$eval('#general6 input[name=int1]', (e) => { e.value = '1'; });
    await page.click('#save6');
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Saved record 6'));
    const list = await (await fetch(base + '/General/GetGeneralList')).json();
    const six = list.generalList.find((g) => g.id === 6);
    assert.equal(six.string2, 'https://club.example/news');
    assert.equal(six.int1, 1);
  });

  await t.test('the reports are drawn as charts from the uploads', async () => {
    await page.click('nav button[data-tab=reports]');
    await page.waitForSelector('body[data-loaded="reports"]');
    const bars = await page.$$eval('#chartGames svg rect', (r) => r.length);
    assert.ok(bars >= 3, `games chart bars: ${bars}`);
    const funnel = await page.$$eval('#chartFunnel svg text', (t) => t.map((x) => x.textContent));
    assert.ok(funnel.includes('how the pieces move'));
    assert.ok(funnel.includes('6'), funnel.join(','));  // installs, and all six finished the first lesson
    assert.ok(funnel.includes('3'), funnel.join(','));  // three finished the first game
    const versions = await page.$$eval('#chartVersions svg text', (t) => t.map((x) => x.textContent));
    assert.ok(versions.includes('1.4.0') && versions.includes('1.3.0'));
    if (process.env.TAVELON_CONSOLE_SHOTS) await page.screenshot({ path: path.join(process.env.TAVELON_CONSOLE_SHOTS, 'console_reports.png'), fullPage: true });
  });

  await t.test('the feedback inbox shows a comment as text', async () => {
    await page.click('nav button[data-tab=feedback]');
    await page.waitForSelector('body[data-loaded="feedback"]');
    const cells = await page.$$eval('#feedbackTable tbody td', (c) => c.map((x) => x.textContent));
    assert.ok(cells.includes('<img src=x onerror=alert(1)> 駒が動かない'), cells.join('|'));
    assert.equal(await page.$('#feedbackTable img'), null);
  });

  await t.test('a game is read as PGN in the game browser', async () => {
    await page.click('nav button[data-tab=games]');
    await page.waitForSelector('body[data-loaded="games"]');
    await page.waitForSelector('#gameTable tbody tr .showPgn');
    const rows = await page.$$eval('#gameTable tbody tr', (r) => r.length);
    assert.equal(rows, 6);
    await page.click('#gameTable tbody tr:last-child .showPgn');
    await page.waitForFunction(() => document.getElementById('pgn').textContent.includes('[Event'));
    const pgn = await page.$eval('#pgn', (e) => e.textContent);
    assert.match(pgn, /4\. Qxf7# 1-0/);
    assert.deepEqual(errors, []);
  });

  await t.test('the log names no identity and no password', async () => {
    assert.match(child.log, /"path":"\/User\/Login","status":200/);
    for (const id of ids) assert.ok(!child.log.includes(id), 'an identity in the log');
    assert.ok(!child.log.includes(PASSWORD));
  });
});
