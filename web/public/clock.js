// A game's two clocks: a base time, an increment per move, and optionally
// periods of so many moves, each adding the base time again when it is done.

// Every preset control: base time in seconds, increment in seconds, and the
// moves per period (0: the base time is for the whole game).
export const CONTROLS = {
  '60+0': { base: 60, inc: 0, moves: 0 },
  '180+2': { base: 180, inc: 2, moves: 0 },
  '300+0': { base: 300, inc: 0, moves: 0 },
  '900+10': { base: 900, inc: 10, moves: 0 },
  '40/1200': { base: 1200, inc: 0, moves: 40 },
};

const other = (side) => (side === 'white' ? 'black' : 'white');

export class GameClock {
  // `turn` is the side whose clock runs from `now` (milliseconds) on.
  constructor(control, turn, now) {
    this.control = control;
    this.ms = { white: control.base * 1000, black: control.base * 1000 };
    this.movesMade = { white: 0, black: 0 };
    this.running = turn;
    this.since = now;
  }

  remaining(side, now) {
    return this.ms[side] - (this.running === side ? now - this.since : 0);
  }

  // The side to move has moved: its time is charged, its increment and, at
  // the end of a period, the next period's time are added, and the other
  // clock runs.
  press(now) {
    const side = this.running;
    if (!side) return;
    this.ms[side] -= now - this.since;
    this.ms[side] += this.control.inc * 1000;
    this.movesMade[side]++;
    if (this.control.moves && this.movesMade[side] % this.control.moves === 0) this.ms[side] += this.control.base * 1000;
    this.running = other(side);
    this.since = now;
  }

  // After a take-back: `side` is to move and its clock runs from now.
  restart(side, now) {
    this.running = side;
    this.since = now;
  }

  stop(now) {
    if (!this.running) return;
    this.ms[this.running] = this.remaining(this.running, now);
    this.running = null;
  }

  // `side`'s flag fell: its clock shows zero and both stop.
  flag(side) {
    this.ms[side] = 0;
    this.running = null;
  }

  // The time part of the `go` command for the side to move.
  goArgs(now) {
    const ms = (side) => Math.max(1, Math.round(this.remaining(side, now)));
    const inc = Math.round(this.control.inc * 1000);
    let go = `wtime ${ms('white')} btime ${ms('black')} winc ${inc} binc ${inc}`;
    if (this.control.moves && this.running) go += ` movestogo ${this.control.moves - (this.movesMade[this.running] % this.control.moves)}`;
    return go;
  }
}

// The PGN TimeControl tag: "180+2", or "40/1200" for moves per period.
export function pgnTimeControl(c) {
  const secs = (s) => String(Math.round(s * 1000) / 1000);
  return c.moves ? `${c.moves}/${secs(c.base)}${c.inc ? `+${secs(c.inc)}` : ''}` : `${secs(c.base)}+${secs(c.inc)}`;
}

// A clock's face: minutes and seconds, and tenths in the last ten seconds.
export function clockText(ms) {
  const t = Math.max(0, ms);
  const s = Math.floor(t / 1000);
  const text = `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
  return t < 10000 ? `${text}.${Math.floor((t % 1000) / 100)}` : text;
}
