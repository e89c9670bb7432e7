// The one way the page talks to the native shell.
// Page -> native: a JSON string {id, method, args} posted to the web view's
// message handler. Native -> page: the shell evaluates window.__dravna.*.

type Handler = (data: any) => void;

interface Pending {
  resolve: (value: any) => void;
  reject: (err: Error) => void;
}

export interface NativeEnd {
  resolve(id: number, value: unknown): void;
  reject(id: number, text: string): void;
  emit(event: string, data: unknown): void;
}

declare global {
  interface Window {
    __dravna: NativeEnd;
    webkit?: { messageHandlers?: { dravna?: { postMessage(text: string): void } } };
    chrome?: { webview?: { postMessage(text: string): void } };
  }
}

let nextId = 1;
const pending = new Map<number, Pending>();
const handlers = new Map<string, Set<Handler>>();

window.__dravna = {
  resolve(id, value) {
    const p = pending.get(id);
    if (!p) return;
    pending.delete(id);
    p.resolve(value);
  },
  reject(id, text) {
    const p = pending.get(id);
    if (!p) return;
    pending.delete(id);
    p.reject(new Error(String(text)));
  },
  emit(event, data) {
    const set = handlers.get(event);
    if (!set) return;
    // A copy, so a handler that unsubscribes does not disturb the walk.
    for (const h of [...set]) h(data);
  },
};

function post(text: string): boolean {
  const gtk = window.webkit?.messageHandlers?.dravna;
  if (gtk) {
    gtk.postMessage(text);
    return true;
  }
  const edge = window.chrome?.webview;
  if (edge) {
    edge.postMessage(text);
    return true;
  }
  return false;
}

export function call<T = unknown>(method: string, ...args: unknown[]): Promise<T> {
  const id = nextId++;
  return new Promise<T>((resolve, reject) => {
    pending.set(id, { resolve, reject });
    let sent = false;
    try {
      sent = post(JSON.stringify({ id, method, args }));
    } catch (err) {
      pending.delete(id);
      reject(err instanceof Error ? err : new Error(String(err)));
      return;
    }
    if (!sent) {
      pending.delete(id);
      reject(new Error('нет связи с программой'));
    }
  });
}

// The shell keeps its window hidden until the page has painted, so the player
// never sees a bare background first. Two frames after the first render, the
// page posts {"painted":true} once, on the same channel as the calls.
export const PAINTED = '{"painted":true}';

export function announcePainted(): void {
  requestAnimationFrame(() =>
    requestAnimationFrame(() => {
      try {
        post(PAINTED);
      } catch {
        // No shell to tell: the page runs on its own.
      }
    }),
  );
}

export function on(event: string, handler: Handler): () => void {
  let set = handlers.get(event);
  if (!set) handlers.set(event, (set = new Set()));
  set.add(handler);
  return () => {
    set!.delete(handler);
  };
}

export type Call = typeof call;
