// Reads every game of a PGN file with chess.js in strict mode and prints each game's moves in
// SAN, one game a line; exits 1 on the first game or move it does not accept.
// chess.js's PGN grammar has no null move, though its move reader has: a game with Black's
// skipped turns ("--") is set up from its tags and played token by token instead.
const fs = require('fs');
const { Chess } = require('chess.js');

function playTokens(chess, pgn) {
  const fen = /\[FEN "([^"]*)"\]/.exec(pgn);
  if (fen) chess.load(fen[1]);
  const body = pgn.replace(/^\[.*\]\s*$/gm, '').replace(/\{[^}]*\}/g, ' ').replace(/;.*$/gm, ' ');
  for (const token of body.split(/\s+/)) {
    if (token === '' || /^\d+\.+$/.test(token) || /^(1-0|0-1|1\/2-1\/2|\*)$/.test(token)) continue;
    chess.move(token, { strict: true });
  }
}

const text = fs.readFileSync(process.argv[2], 'utf8');
const games = text.split(/\n\n(?=\[Event )/).filter((g) => g.trim() !== '');
games.forEach((pgn, i) => {
  const chess = new Chess();
  try {
    if (/(^|\s)--(\s|$)/.test(pgn)) playTokens(chess, pgn);
    else chess.loadPgn(pgn, { strict: true });
  } catch (e) {
    console.log(`game ${i + 1} refused: ${e.message}`);
    process.exit(1);
  }
  console.log(chess.history().join(' '));
});
