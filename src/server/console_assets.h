/*
 * Holds the sign-in page, the main page, the style sheet and the script as raw string literals
 * compiled into the server. The sign-in text is run through fmt, so braces count there; the other
 * three are sent as they stand and may use braces freely. With a session the server sends the main
 * page, which loads the style and the script. The script then fetches JSON from /console/api/,
 * fills the sections by their ids and posts edited forms back. Ids, data-tab values and field
 * names are therefore shared between markup, script and the server's handlers, and have to be
 * changed together.
 */
#pragma once
// The console's page, style and script: plain HTML, CSS and a little script, no build step. The
// charts are drawn as SVG by the script itself. Every text from the database is put in with
// textContent, never as markup.

namespace server {

// {} is the message line.
inline constexpr const char* kLoginHtml = R"HTML(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Tavelon server console</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="stylesheet" href="/console/style.css"></head>
<body class="login"><main>
<h1>Tavelon server console</h1>
<form method="post" action="/console/login">
<label>Password <input type="password" name="password" id="password" autocomplete="current-password" autofocus required></label>
<button type="submit" id="signin">Sign in</button>
</form>
<p class="message" id="message">{}</p>
</main></body></html>
)HTML";

// Each button's data-tab has to equal a section's id and a key of loaders in the script. The
// settings button and section start with class on, matching the loadGeneral call at the script's
// end. The script tag stands last because the script looks up elements such as newOffer as soon as
// it runs; higher up it would get null. The order of the table headings is the order in which
// loadFeedback and loadGames append their cells. Sign out is a plain form, since its route doesn't
// ask for the script's header. The day's download link stays hidden until a day is chosen.
inline constexpr const char* kConsoleHtml = R"HTML(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Tavelon server console</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="stylesheet" href="/console/style.css"></head>
<body>
<header><h1>Tavelon server console</h1>
<nav>
<button data-tab="settings" class="on">App settings</button>
<button data-tab="offers">Offers</button>
<button data-tab="reports">Reports</button>
<button data-tab="feedback">Feedback</button>
<button data-tab="games">Games</button>
</nav>
<form method="post" action="/console/logout"><button type="submit">Sign out</button></form>
</header>
<main>
<section id="settings" class="tab on">
<p>What the game takes at its title screen. 1: update prompt. 2 and 3: the rating prompt (counts, Japanese and English texts). 5: board mode and promotional link. 6: the exit dialog's link.</p>
<div id="general"></div>
</section>
<section id="offers" class="tab">
<p>Promotional offers, shown at their spot by the game's own rules.</p>
<div id="offerList"></div>
<button id="newOffer">New offer</button>
</section>
<section id="reports" class="tab">
<div class="chart"><h2>Installs and active installs per day</h2><div id="chartInstalls"></div></div>
<div class="chart"><h2>Games per day by level and result</h2><div id="chartGames"></div></div>
<div class="chart"><h2>How games end</h2><div id="chartEndings"></div></div>
<div class="chart"><h2>Lesson funnel (installs that finished each lesson)</h2><div id="chartFunnel"></div></div>
<div class="chart"><h2>App versions</h2><div id="chartVersions"></div></div>
</section>
<section id="feedback" class="tab"><table id="feedbackTable"><thead><tr><th>Received</th><th>Player</th><th>Version</th><th>Comment</th></tr></thead><tbody></tbody></table></section>
<section id="games" class="tab">
<p><label>Day <select id="day"><option value="">latest</option></select></label>
<a id="dayPgn" href="#" hidden>Download the day as one PGN file</a>
<label><input type="checkbox" id="showRefused"> refused uploads</label></p>
<table id="gameTable"><thead><tr><th>#</th><th>Received</th><th>Player</th><th>Opponent</th><th>Result</th><th>Half-moves</th><th>Ending</th><th></th></tr></thead><tbody></tbody></table>
<pre id="pgn"></pre>
</section>
<p id="status" role="status"></p>
</main>
<script src="/console/app.js"></script>
</body></html>
)HTML";

// Serves both pages; body.login main is more specific than main, so the sign-in box gets its 24em
// and not 1100px. The first rule is needed because the inline-block of fieldset label would
// otherwise beat the browser's own style for hidden, and the inputs that loadGeneral hides would
// show. Sections are hidden by .tab and shown by .tab.on, so switching tabs in the script is only
// a matter of moving the class on.
inline constexpr const char* kConsoleCss = R"CSS(
[hidden] { display: none !important; }
body { font: 15px/1.4 system-ui, sans-serif; margin: 0; color: #1d2430; background: #f6f4ef; }
header { display: flex; gap: 1em; align-items: center; flex-wrap: wrap; padding: .6em 1em; background: #263447; color: #fff; }
header h1 { font-size: 1.1em; margin: 0; }
nav button, header button { background: #3b4d66; color: #fff; border: 0; padding: .4em .8em; border-radius: 4px; cursor: pointer; }
nav button.on { background: #d9a441; color: #1d2430; }
main { padding: 1em; max-width: 1100px; }
.tab { display: none; } .tab.on { display: block; }
fieldset { border: 1px solid #c9c3b6; border-radius: 6px; margin: 0 0 1em; background: #fff; }
fieldset label { display: inline-block; margin: .2em .8em .2em 0; }
input[type=text], input[type=number] { padding: .25em; border: 1px solid #aaa; border-radius: 3px; }
input.wide { width: 28em; }
table { border-collapse: collapse; background: #fff; width: 100%; }
td, th { border-bottom: 1px solid #ddd; padding: .3em .5em; text-align: left; vertical-align: top; }
.chart { background: #fff; border-radius: 6px; padding: .5em 1em; margin-bottom: 1em; }
.chart h2 { font-size: 1em; margin: .2em 0; }
svg text { font-size: 11px; fill: #333; }
pre { background: #fff; padding: .8em; white-space: pre-wrap; }
body.login main { max-width: 24em; margin: 5em auto; background: #fff; padding: 1.5em; border-radius: 8px; }
.message { color: #a33; }
#status { color: #276; }
)CSS";

// api() sends a GET, or with a form a POST with the header guarded requires; a 401 leads back to
// sign-in, and an error field is thrown for the status line. loadGeneral hides unused inputs but
// FormData still includes them, and int5, common, start and end are copied from the loaded record,
// so a save keeps values not shown. dayChart scales to the highest day: with stacked counts 3 and
// 1 there, max is 4 and the first bar is 3/4 of 170, or 127.5 units. max is at least 1, which
// avoids dividing by zero.
inline constexpr const char* kConsoleJs = R"JS('use strict';
const $ = (id) => document.getElementById(id);
const el = (tag, props = {}, kids = []) => {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(props)) {
    if (k === 'text') e.textContent = v; else if (k in e) e[k] = v; else e.setAttribute(k, v);
  }
  for (const k of kids) e.append(k);
  return e;
};
const status = (t) => { $('status').textContent = t; };

async function api(path, form) {
  const opts = form ? { method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded', 'X-Tavelon-Console': '1' },
                        body: new URLSearchParams(form).toString() } : {};
  const r = await fetch(path, opts);
  if (r.status === 401) { location.href = '/console/'; throw new Error('signed out'); }
  const j = await r.json();
  if (j.error) throw new Error(j.error);
  return j;
}

// --- app settings ----------------------------------------------------------------------------
const kRecords = [
  { id: 1, name: 'Update prompt', ints: ['int1', 'int3', 'int4'], strings: ['string1', 'string2', 'string3', 'string4', 'string5'] },
  { id: 2, name: 'Rating prompt, Japanese (int1: games before it, int2: wins before it)', ints: ['int1', 'int2'], strings: ['string1 title', 'string2 message', 'string3 rate', 'string4 later', 'string5 refuse'] },
  { id: 3, name: 'Rating prompt, English', ints: [], strings: ['string1 title', 'string2 message', 'string3 rate', 'string4 later', 'string5 refuse'] },
  { id: 5, name: 'Board mode (int1 Japanese, int2 others: 0 = 2D) and promotional link (string1, int3, int4 intervals)', ints: ['int1', 'int2', 'int3', 'int4'], strings: ['string1 link'] },
  { id: 6, name: "Exit dialog's link (int1 1 = shown; string1 title, string2 address, string3 English title)", ints: ['int1'], strings: ['string1', 'string2', 'string3'] },
];

async function loadGeneral() {
  const { generalList } = await api('/console/api/general');
  const byId = new Map(generalList.map((g) => [g.id, g]));
  const box = $('general');
  box.replaceChildren();
  for (const rec of kRecords) {
    const g = byId.get(rec.id) || { id: rec.id, active: true, int1: 0, int2: 0, int3: 0, int4: 0, int5: 0,
      string1: '', string2: '', string3: '', string4: '', string5: '', common: '', start: '', end: '' };
    const form = el('form', { id: 'general' + rec.id });
    const fs = el('fieldset', {}, [el('legend', { text: rec.id + ': ' + rec.name })]);
    for (const n of [1, 2, 3, 4, 5]) {
      const key = 'int' + n;
      const shown = rec.ints.includes(key);
      fs.append(el('label', { text: key + ' ', hidden: !shown }, [el('input', { type: 'number', name: key, value: g[key] })]));
    }
    for (const n of [1, 2, 3, 4, 5]) {
      const key = 'string' + n;
      const label = rec.strings.find((s) => s.split(' ')[0] === key);
      fs.append(el('label', { text: (label || key) + ' ', hidden: !label }, [el('input', { type: 'text', name: key, value: g[key], className: 'wide' })]));
      if (label) fs.append(el('br'));
    }
    fs.append(el('button', { type: 'submit', text: 'Save ' + rec.id, id: 'save' + rec.id }));
    form.append(fs);
    form.addEventListener('submit', async (ev) => {
      ev.preventDefault();
      const data = Object.fromEntries(new FormData(form));
      Object.assign(data, { id: rec.id, active: 1, int5: g.int5, common: g.common, start: g.start, end: g.end });
      try { await api('/console/api/general', data); status('Saved record ' + rec.id + '; the game takes it at its next title screen.'); }
      catch (e) { status('Not saved: ' + e.message); }
    });
    box.append(form);
  }
}

// --- offers ----------------------------------------------------------------------------------
const kOfferInts = ['id', 'spot', 'firstView', 'interval', 'incentiveType', 'incentiveVolume'];
const kOfferFlags = ['active', 'last'];
const kOfferTexts = ['language', 'title', 'message', 'textOk', 'textNg', 'url', 'imageName', 'appVer', 'start', 'end'];

function offerForm(o) {
  const form = el('form');
  const fs = el('fieldset', {}, [el('legend', { text: o.id ? 'Offer ' + o.id : 'New offer' })]);
  for (const k of kOfferInts) fs.append(el('label', { text: k + ' ' }, [el('input', { type: 'number', name: k, value: o[k] ?? 0 })]));
  for (const k of kOfferFlags) fs.append(el('label', { text: k + ' ' }, [el('input', { type: 'checkbox', name: k, checked: !!o[k] })]));
  for (const k of kOfferTexts) fs.append(el('label', { text: k + ' ' }, [el('input', { type: 'text', name: k, value: o[k] ?? '', className: 'wide' })]));
  const del = el('button', { type: 'button', text: 'Delete' });
  fs.append(el('br'), el('button', { type: 'submit', text: 'Save' }), del);
  form.append(fs);
  const collect = () => {
    const d = {};
    for (const k of kOfferInts) d[k] = form.elements[k].value;
    for (const k of kOfferFlags) d[k] = form.elements[k].checked ? 1 : 0;
    for (const k of kOfferTexts) d[k] = form.elements[k].value;
    return d;
  };
  form.addEventListener('submit', async (ev) => {
    ev.preventDefault();
    try { await api('/console/api/offers', collect()); status('Offer saved.'); loadOffers(); } catch (e) { status('Not saved: ' + e.message); }
  });
  del.addEventListener('click', async () => {
    try { await api('/console/api/offers', { id: form.elements.id.value, delete: 1 }); status('Offer deleted.'); loadOffers(); } catch (e) { status(e.message); }
  });
  return form;
}

async function loadOffers() {
  const { incentiveList } = await api('/console/api/offers');
  $('offerList').replaceChildren(...incentiveList.map(offerForm));
}
$('newOffer').addEventListener('click', () => $('offerList').prepend(offerForm({ active: 1, interval: 0 })));

// --- charts ----------------------------------------------------------------------------------
const kColours = ['#2f6db5', '#d9a441', '#3a9a6a', '#b5482f', '#7a5fb0', '#5aa7c7', '#9a8c3a', '#c76a9e', '#555', '#8fb32f'];
const svgEl = (tag, attrs, text) => {
  const e = document.createElementNS('http://www.w3.org/2000/svg', tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
};

// Bars per day, one colour per series: stacked (parts of a whole) or side by side.
function dayChart(box, data, sideBySide = false) {
  box.replaceChildren();
  if (!data.days.length) { box.append(el('p', { text: 'No data yet.' })); return; }
  const W = 900, H = 220, L = 40, B = 40;
  const totals = data.days.map((_, i) => sideBySide ? Math.max(...data.series.map((x) => x.counts[i]))
                                                    : data.series.reduce((s, x) => s + x.counts[i], 0));
  const max = Math.max(1, ...totals);
  const bw = Math.max(2, Math.min(40, (W - L) / data.days.length - 4));
  const svg = svgEl('svg', { viewBox: `0 0 ${W} ${H + 20 * Math.ceil(data.series.length / 4)}`, width: '100%', class: 'drawn' });
  svg.append(svgEl('text', { x: 2, y: 12 }, String(max)), svgEl('line', { x1: L, y1: H - B, x2: W, y2: H - B, stroke: '#999' }));
  data.days.forEach((day, i) => {
    let y = H - B;
    const x = L + 4 + i * (bw + 4);
    data.series.forEach((s, k) => {
      const h = (s.counts[i] / max) * (H - B - 10);
      const w = sideBySide ? bw / data.series.length : bw;
      if (h > 0) {
        const r = svgEl('rect', { x: sideBySide ? x + k * w : x, y: y - h, width: w, height: h, fill: kColours[k % kColours.length] });
        r.append(svgEl('title', {}, `${day} ${s.label}: ${s.counts[i]}`));
        svg.append(r);
        if (!sideBySide) y -= h;
      }
    });
    if (data.days.length <= 31) svg.append(svgEl('text', { x, y: H - B + 14 }, day.slice(5)));
  });
  data.series.forEach((s, k) => {
    const x = L + (k % 4) * 210, y = H + 20 * Math.floor(k / 4);
    svg.append(svgEl('rect', { x, y: y - 10, width: 10, height: 10, fill: kColours[k % kColours.length] }), svgEl('text', { x: x + 14, y }, s.label));
  });
  box.append(svg);
}

// Horizontal bars, one per label.
function barChart(box, pairs) {
  box.replaceChildren();
  if (!pairs.length) { box.append(el('p', { text: 'No data yet.' })); return; }
  const W = 900, row = 22, L = 220;
  const max = Math.max(1, ...pairs.map((p) => p.count));
  const svg = svgEl('svg', { viewBox: `0 0 ${W} ${row * pairs.length + 4}`, width: '100%', class: 'drawn' });
  pairs.forEach((p, i) => {
    const y = i * row + 2, w = (p.count / max) * (W - L - 60);
    svg.append(svgEl('text', { x: 0, y: y + 14 }, p.label || '(none)'),
               svgEl('rect', { x: L, y, width: Math.max(1, w), height: row - 6, fill: kColours[i % kColours.length] }),
               svgEl('text', { x: L + w + 6, y: y + 14 }, String(p.count)));
  });
  box.append(svg);
}

async function loadReports() {
  const r = await api('/console/api/reports');
  dayChart($('chartInstalls'), r.installs, true);
  dayChart($('chartGames'), r.games);
  barChart($('chartEndings'), r.endings);
  barChart($('chartFunnel'), r.funnel);
  barChart($('chartVersions'), r.versions);
}

// --- feedback --------------------------------------------------------------------------------
async function loadFeedback() {
  const { feedback } = await api('/console/api/feedback');
  $('feedbackTable').tBodies[0].replaceChildren(...feedback.map((f) =>
    el('tr', {}, [el('td', { text: f.receivedAt }), el('td', { text: f.publicId }), el('td', { text: f.appVer }), el('td', { text: f.comment })])));
}

// --- games -----------------------------------------------------------------------------------
const kResults = ['win', 'loss', 'draw'];
const kEnds = ['checkmate', 'resignation', 'stalemate', 'insufficient material', 'threefold repetition', 'fifty-move rule'];
async function loadDays() {
  const { days } = await api('/console/api/days');
  const sel = $('day');
  const keep = sel.value;
  sel.replaceChildren(el('option', { value: '', text: 'latest' }), ...days.map((d) => el('option', { value: d.day, text: `${d.day} (${d.games})` })));
  sel.value = keep;
}
async function loadGames() {
  const day = $('day').value, refused = $('showRefused').checked;
  $('dayPgn').hidden = !day;
  $('dayPgn').href = '/console/api/day.pgn?day=' + encodeURIComponent(day);
  const { games } = await api('/console/api/games?' + new URLSearchParams({ day, refused: refused ? 1 : 0 }));
  $('gameTable').tBodies[0].replaceChildren(...games.map((g) => {
    const show = el('button', { type: 'button', text: 'PGN', className: 'showPgn' });
    show.addEventListener('click', async () => {
      const r = await fetch('/console/api/game.pgn?id=' + g.id);
      $('pgn').textContent = await r.text();
    });
    const link = el('a', { href: '/console/api/game.pgn?id=' + g.id, text: 'download' });
    return el('tr', { 'data-id': g.id }, [el('td', { text: g.id }), el('td', { text: g.receivedAt }), el('td', { text: g.publicId }),
      el('td', { text: refused ? g.reason : g.cpuLevel > 0 ? 'computer Lv.' + g.cpuLevel : 'two players' }),
      el('td', { text: refused ? '' : kResults[g.result] }), el('td', { text: refused ? '' : g.playCount }),
      el('td', { text: refused ? '' : kEnds[g.playUnique] }), el('td', {}, refused ? [] : [show, ' ', link])]);
  }));
}
$('day').addEventListener('change', loadGames);
$('showRefused').addEventListener('change', loadGames);

// --- tabs ------------------------------------------------------------------------------------
const loaders = { settings: loadGeneral, offers: loadOffers, reports: loadReports, feedback: loadFeedback,
                  games: async () => { await loadDays(); await loadGames(); } };
for (const b of document.querySelectorAll('nav button')) {
  b.addEventListener('click', async () => {
    for (const x of document.querySelectorAll('nav button')) x.classList.toggle('on', x === b);
    for (const t of document.querySelectorAll('.tab')) t.classList.toggle('on', t.id === b.dataset.tab);
    status('');
    try { await loaders[b.dataset.tab](); document.body.dataset.loaded = b.dataset.tab; } catch (e) { status(e.message); }
  });
}
loadGeneral().then(() => { document.body.dataset.loaded = 'settings'; }).catch((e) => status(e.message));
)JS";

}  // namespace server
