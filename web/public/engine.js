// The page's way to an engine, whatever carries its UCI lines. Every
// transport has the same small interface:
//
//   const engine = openEngine({ onOpen, onLine, onClose });
//   engine.send(line);   // one UCI command, without its line feed
//   engine.describe();   // a short text for the engine panel
//
// onOpen() is called once, when lines may be sent; onLine(line) for every
// line the engine prints, in order; onClose(reason) when the engine is gone.
// The relay's own lines start with the word "server" (see server.js); no
// engine line does. Which transport a page uses is config.js's choice: the
// page `make web` serves talks to the native engine over the relay's
// WebSocket, the static folder runs the engine in a Web Worker.
import { ENGINE_TRANSPORT } from './config.js';

// The relay: one native engine per page behind the server's WebSocket.
export function openSocketEngine({ onOpen, onLine, onClose }) {
  const ws = new WebSocket(`${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/engine`);
  ws.onopen = () => onOpen();
  ws.onmessage = (ev) => onLine(String(ev.data));
  ws.onclose = () => onClose('The connection to the engine is closed: reload the page to start another.');
  return {
    send(line) { if (ws.readyState === WebSocket.OPEN) ws.send(line); },
    describe() { return 'native engine, through the server'; },
  };
}

export async function openEngine(handlers) {
  if (ENGINE_TRANSPORT === 'worker') {
    const { openWorkerEngine } = await import('./engine-worker.js');
    return openWorkerEngine(handlers);
  }
  return openSocketEngine(handlers);
}
