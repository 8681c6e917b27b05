// The game's rules and records on chessops: positions from FEN, the engine's
// move names, results, and games written to and read from PGN.
import { Chess } from 'chessops/chess';
import { INITIAL_FEN, makeFen, parseFen } from 'chessops/fen';
import { ChildNode, defaultGame, makePgn, parsePgn, startingPosition } from 'chessops/pgn';
import { makeSan, parseSan } from 'chessops/san';
import { makeUci, opposite } from 'chessops/util';

export { INITIAL_FEN };

export function positionFrom(fen) {
  const setup = parseFen(fen);
  if (setup.isErr) return { error: `not a FEN: ${setup.error.message}` };
  const pos = Chess.fromSetup(setup.value);
  if (pos.isErr) return { error: `not a legal position: ${pos.error.message}` };
  return { pos: pos.value };
}

export const fenOf = (pos) => makeFen(pos.toSetup());

// The engine names castling by the king's two-square step; chessops by the
// king taking its own rook.
export function engineUci(pos, move) {
  const piece = pos.board.get(move.from);
  const target = pos.board.get(move.to);
  if (piece?.role === 'king' && target?.role === 'rook' && target.color === piece.color) {
    return makeUci({ from: move.from, to: move.to > move.from ? move.from + 2 : move.from - 2 });
  }
  return makeUci(move);
}

// Plays a legal `move` on `pos` and returns how the game records it.
export function recordAndPlay(pos, move) {
  const entry = { move, uci: engineUci(pos, move), san: makeSan(pos, move) };
  pos.play(move);
  return entry;
}

// The positions of a game, the start's first.
export function positions(startFen, moves) {
  const pos = positionFrom(startFen).pos;
  const all = [pos.clone()];
  for (const m of moves) {
    pos.play(m.move);
    all.push(pos.clone());
  }
  return all;
}

export const colourName = (c) => (c === 'white' ? 'White' : 'Black');
export const winFor = (c) => (c === 'white' ? '1-0' : '0-1');

// The result of a game whose last position is on the board, if it ends
// there; null if it goes on. Mate comes first: a mate on the hundredth
// half-move still wins.
export function judge(startFen, moves) {
  const all = positions(startFen, moves);
  const pos = all[all.length - 1];
  if (pos.isCheckmate()) {
    const winner = opposite(pos.turn);
    return { pgn: winFor(winner), text: `Checkmate: ${colourName(winner)} wins`, termination: 'normal' };
  }
  const draw = (text) => ({ pgn: '1/2-1/2', text, termination: 'normal' });
  if (pos.isStalemate()) return draw('Stalemate: draw');
  if (pos.isInsufficientMaterial()) return draw('Draw: too little material to mate');
  if (pos.halfmoves >= 100) return draw('Draw: fifty moves without a capture or pawn move');
  // The same placement, side to move, castling rights and en-passant capture.
  const key = (p) => makeFen(p.toSetup(), { epd: true });
  const now = key(pos);
  if (all.filter((p) => key(p) === now).length >= 3) return draw('Draw: the same position a third time');
  return null;
}

// The result when `loser`'s flag falls in `pos`: a draw if the other side
// could never mate.
export function flagResult(pos, loser) {
  const winner = opposite(loser);
  return pos.hasInsufficientMaterial(winner)
    ? { pgn: '1/2-1/2', text: `${colourName(loser)}'s flag fell, but ${colourName(winner)} cannot mate: draw`, termination: 'time forfeit' }
    : { pgn: winFor(winner), text: `${colourName(loser)}'s flag fell: ${colourName(winner)} wins on time`, termination: 'time forfeit' };
}

// A game as PGN. `tags` are set in order after the seven-tag roster's
// defaults; the start position is recorded when it is not the usual one.
export function gamePgn(startFen, moves, result, tags) {
  const game = defaultGame();
  for (const [name, value] of Object.entries(tags)) if (value !== undefined) game.headers.set(name, value);
  game.headers.set('Result', result ? result.pgn : '*');
  if (result?.termination) game.headers.set('Termination', result.termination);
  if (startFen !== INITIAL_FEN) {
    game.headers.set('SetUp', '1');
    game.headers.set('FEN', startFen);
  }
  let node = game.moves;
  for (const m of moves) {
    const child = new ChildNode({ san: m.san });
    node.children.push(child);
    node = child;
  }
  return makePgn(game);
}

// The first game of a PGN text: its start, its moves and its result tag;
// or an error saying what is wrong.
export function readPgn(text) {
  const games = parsePgn(text);
  if (games.length === 0) return { error: 'No game found in the PGN.' };
  const game = games[0];
  const start = startingPosition(game.headers);
  if (start.isErr) return { error: `The PGN's starting position cannot be set up: ${start.error.message}` };
  const pos = start.value;
  const startFen = fenOf(pos);
  const moves = [];
  for (const node of game.moves.mainline()) {
    const move = parseSan(pos, node.san);
    if (!move) return { error: `The PGN has an illegal move: ${node.san} (move ${pos.fullmoves}).` };
    moves.push(recordAndPlay(pos, move));
  }
  return { startFen, moves, result: game.headers.get('Result') ?? '*', headers: game.headers };
}
