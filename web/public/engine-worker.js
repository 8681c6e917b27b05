// The transport that runs the engine in WebAssembly in a Web Worker of the
// page (see engine.js for the interface). A cross-origin-isolated page gets
// the threaded build, on the browser's processors less one; any other page
// the single-threaded build. Before the page sees the engine, the transport
// sets its thread count and lets it search a moment, so that the first real
// move is not played by a cold engine (a search of a middlegame position,
// which no book move answers).
const WARM_UP = ['position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8', 'go depth 8'];
// The largest table a phone should be offered, in MB.
const HASH_MAX_MB = 512;

// The service worker keeps the page for offline use and isolates it where
// the host does not. A page that it did not isolate yet (a first visit)
// starts single-threaded and is loaded once more as soon as the service
// worker controls it, if nothing has been played yet, so the threaded
// engine takes over.
const RELOADED_KEY = 'brantock-isolation-reload';
function keepOffline() {
  if (!('serviceWorker' in navigator)) return;
  const reloaded = sessionStorage.getItem(RELOADED_KEY) !== null;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    const untouched = document.body.dataset.mode === 'idle' && document.body.dataset.plies === '0';
    if (!globalThis.crossOriginIsolated && !reloaded && untouched) {
      sessionStorage.setItem(RELOADED_KEY, '1');
      location.reload();
    }
  });
  navigator.serviceWorker.register(new URL('./sw.js', import.meta.url)).catch((err) => {
    console.warn(`No offline copy: ${err.message}`);
  });
}

function defaultThreads(processors, engineMax) {
  return Math.max(1, Math.min(engineMax, (processors || 1) - 1));
}

export function openWorkerEngine({ onOpen, onLine, onClose }) {
  keepOffline();
  const threaded = globalThis.crossOriginIsolated === true;
  const build = threaded ? 'threaded' : 'single';
  const worker = new Worker(new URL(`./engine/${build}/brantock-worker.js`, import.meta.url), { type: 'module' });
  worker.onerror = (event) => onClose(`The engine stopped (${event.message ?? 'no reason given'}): reload the page to start another.`);
  let threads = 1;
  let phase = 'starting'; // starting, warming, open
  worker.postMessage('uci');
  worker.onmessage = (event) => {
    const line = String(event.data);
    if (phase === 'starting') {
      const max = /^option name Threads type spin .* max (\d+)/.exec(line);
      if (max && threaded) threads = defaultThreads(navigator.hardwareConcurrency, Number(max[1]));
      if (line === 'uciok') {
        phase = 'warming';
        if (threaded) worker.postMessage(`setoption name Threads value ${threads}`);
        for (const command of WARM_UP) worker.postMessage(command);
      }
    } else if (phase === 'warming') {
      if (line.startsWith('bestmove')) {
        phase = 'open';
        onOpen();
      }
    } else {
      onLine(shown(line));
    }
  };
  // The engine's options as the page should offer them here: Threads only
  // where threads run, with the count chosen as its default; a table that
  // fits a phone.
  function shown(line) {
    if (line.startsWith('option name Threads ')) {
      return threaded ? line.replace(/ default \d+/, ` default ${threads}`) : 'option name Threads type spin default 1 min 1 max 1';
    }
    if (line.startsWith('option name Hash ')) return line.replace(/ max \d+/, ` max ${HASH_MAX_MB}`);
    return line;
  }
  return {
    send(line) {
      const chosen = /^setoption name Threads value (\d+)/.exec(line);
      if (chosen && threaded) threads = Number(chosen[1]);
      if (chosen && !threaded) return;
      worker.postMessage(line);
    },
    describe() {
      return threaded
        ? `WebAssembly engine in this page, threaded: ${threads} thread${threads === 1 ? '' : 's'}`
        : 'WebAssembly engine in this page, single-threaded (the page is not cross-origin isolated): 1 thread';
    },
  };
}
