// Reading the engine's UCI lines: its thinking, its scores and its options.
import { normalizeMove } from 'chessops/chess';
import { makeSanAndPlay } from 'chessops/san';
import { parseUci } from 'chessops/util';

// Where the graph and the bar stop: beyond ten pawns the game is decided,
// and a mate is drawn there too.
export const EVAL_CAP_CP = 1000;

// The fields of an `info` line; `pv` is the list of moves, `string` the text.
export function parseInfo(line) {
  const t = line.trim().split(/\s+/);
  const info = {};
  for (let i = 1; i < t.length; i++) {
    switch (t[i]) {
      case 'depth': case 'seldepth': case 'nodes': case 'nps': case 'time': case 'multipv': case 'hashfull':
        info[t[i]] = Number(t[++i]);
        break;
      case 'score':
        if (t[i + 1] === 'cp') info.cp = Number(t[i + 2]);
        else if (t[i + 1] === 'mate') info.mate = Number(t[i + 2]);
        i += 2;
        if (t[i + 1] === 'lowerbound' || t[i + 1] === 'upperbound') info.bound = t[++i];
        break;
      case 'pv': info.pv = t.slice(i + 1); i = t.length; break;
      case 'string': info.string = t.slice(i + 1).join(' '); i = t.length; break;
      case 'currmove': case 'currmovenumber': i++; break;
      default: break;
    }
  }
  return info;
}

// The principal variation in SAN with move numbers, as far as its moves are
// legal from `root`.
export function pvSan(root, pv) {
  const pos = root.clone();
  const out = [];
  for (const uci of pv) {
    const raw = parseUci(uci);
    if (!raw) break;
    const move = normalizeMove(pos, raw);
    if (!pos.isLegal(move)) break;
    const number = pos.turn === 'white' ? `${pos.fullmoves}. ` : out.length === 0 ? `${pos.fullmoves}… ` : '';
    out.push(number + makeSanAndPlay(pos, move));
  }
  return out.join(' ');
}

// A score, given for the side to move `turn`, from White's side in
// centipawns, held within the cap.
export function whiteCp(info, turn) {
  const sign = turn === 'white' ? 1 : -1;
  if (info.mate !== undefined) return sign * (info.mate > 0 ? EVAL_CAP_CP : -EVAL_CAP_CP);
  return sign * Math.max(-EVAL_CAP_CP, Math.min(EVAL_CAP_CP, info.cp)) || 0;
}

// A score from White's side as a person reads it: +0.35, -1.20, #3, #-2.
export function scoreText(info, turn) {
  const sign = turn === 'white' ? 1 : -1;
  if (info.mate !== undefined) return `#${sign * info.mate}`;
  const v = (sign * info.cp) / 100;
  return `${v > 0 ? '+' : ''}${v.toFixed(2)}`;
}

// One `option` line of the engine's answer to `uci`; null if it is not one.
// Names and values may have spaces: a field runs up to the next keyword.
export function parseOption(line) {
  const m = /^option name (.+?) type (\S+)(.*)$/.exec(line);
  if (!m) return null;
  const [, name, type, rest] = m;
  const opt = { name, type, vars: [] };
  const d = /\bdefault ?(.*?)(?= min | max | var |$)/.exec(rest);
  if (d) opt.default = d[1];
  const min = / min (\S+)/.exec(rest);
  if (min) opt.min = min[1];
  const max = / max (\S+)/.exec(rest);
  if (max) opt.max = max[1];
  for (const v of rest.matchAll(/ var (.+?)(?= var |$)/g)) opt.vars.push(v[1]);
  return opt;
}
