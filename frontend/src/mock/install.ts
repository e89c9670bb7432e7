// Plays the native shell inside a normal browser: takes the page's posted
// messages and answers through window.__dravna, as the real shell does.
import { PAINTED } from '../bridge';
import { createWorld, type MockOptions } from './world';

export interface MockHandle {
  calls: Array<{ id: number; method: string; args: unknown[] }>;
  // One entry per "painted" post: how many elements the page had drawn by then.
  painted: number[];
  emit(event: string, data: unknown): void;
  // A config file's text as the mock holds it now.
  configText(path: string): string | undefined;
}

export function installMock(win: Window & { __dravnaMock?: MockHandle }, options: MockOptions = {}): MockHandle {
  const delay = options.delayMs ?? 60;
  const emit = (event: string, data: unknown) => win.__dravna?.emit(event, JSON.parse(JSON.stringify(data)));
  const world = createWorld(options, emit);
  const handle: MockHandle = { calls: [], painted: [], emit, configText: world.configText };

  function postMessage(text: string) {
    if (text === PAINTED) {
      handle.painted.push(win.document.getElementById('app')?.childElementCount ?? 0);
      win.performance.mark('dravna-painted');
      return;
    }
    const msg = typeof text === 'string' ? JSON.parse(text) : null;
    if (!msg || typeof msg.id !== 'number' || typeof msg.method !== 'string' || !Array.isArray(msg.args)) {
      console.error('bad bridge message', text);
      return;
    }
    handle.calls.push(msg);
    setTimeout(() => {
      world.handle(msg.method, msg.args).then(
        (value) => win.__dravna.resolve(msg.id, JSON.parse(JSON.stringify(value ?? null))),
        (err: Error) => {
          // Only a page fault gets these: the browser checks fail on a console error.
          if (/^(неверные аргументы вызова|неизвестная операция) /.test(err.message)) console.error(`${err.message}: ${text}`);
          win.__dravna.reject(msg.id, err.message);
        },
      );
    }, delay);
  }

  win.webkit = { messageHandlers: { dravna: { postMessage } } };
  win.__dravnaMock = handle;
  return handle;
}
