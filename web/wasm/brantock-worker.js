// The engine's Web Worker: runs the build in this folder and speaks UCI with
// the page by messages. Each message from the page is one line for the
// engine; each message to the page is one line the engine printed. Lines
// that come while the engine is starting wait for it.
import Brantock from './brantock.js';

const early = [];
let give = (line) => early.push(line);
self.onmessage = (event) => give(String(event.data));

const engine = await Brantock({
  arguments: ['-uci'],
  print: (line) => postMessage(line),
  printErr: (line) => console.warn(line),
});
give = (line) => engine.ccall('brantock_input', null, ['string'], [`${line}\n`]);
for (const line of early.splice(0)) give(line);
