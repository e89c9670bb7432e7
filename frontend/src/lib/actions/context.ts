import { failureText } from '../failure';
import type { MessageKind } from '../messages';
import type { PageState } from '../state';
import type { Store } from '../store';

export type CallFn = <T = unknown>(method: string, ...args: unknown[]) => Promise<T>;

// What the procedures remember between calls and never draw.
export interface Session {
  // Numbers of the latest game selection and update check: an older answer is dropped.
  selection: number;
  updatesAsked: number;
  // Set from the first press until Install is called, so a second press while
  // YandexOffer is awaited cannot start a second procedure.
  preparing: boolean;
  // Settles the open browser offer with the player's answer.
  answerOffer: ((accepted: boolean) => void) | null;
}

export function createSession(): Session {
  return { selection: 0, updatesAsked: 0, preparing: false, answerOffer: null };
}

// Everything a procedure works with; each procedure is a free function of it.
export interface Context {
  call: CallFn;
  store: Store<PageState>;
  session: Session;
  showMessage: (text: string, kind?: MessageKind) => void;
  // Brings the content area back to its top after a game's page is filled.
  scrollContentTop?: () => void;
  // The system clipboard, where the web view grants one.
  clipboard?: { writeText(text: string): Promise<void> };
}

export function fail(c: Context, err: unknown): void {
  c.showMessage(failureText(err), 'error');
}

// A call whose failure the player need not hear of (window buttons, links, the offer's answer).
export function quiet(c: Context, method: string, ...args: unknown[]): void {
  c.call(method, ...args).catch(() => {});
}
