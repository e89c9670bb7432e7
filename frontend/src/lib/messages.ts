export type MessageKind = 'success' | 'error';

export interface Message {
  text: string;
  kind: MessageKind;
}

export const SUCCESS_MS = 3500;
export const ERROR_MS = 7000;

export interface Timers {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

// One message at a time: a new one cancels the old timer, so a stale timer
// never clears a newer message.
export function createMessenger(set: (m: Message | null) => void, timers: Timers) {
  let timer: unknown = null;
  return function show(text: string, kind: MessageKind = 'success') {
    set({ text, kind });
    if (timer !== null) timers.clearTimeout(timer);
    timer = timers.setTimeout(() => {
      timer = null;
      set(null);
    }, kind === 'error' ? ERROR_MS : SUCCESS_MS);
  };
}
