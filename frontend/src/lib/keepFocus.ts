import type { PageState } from './state';
import type { Store } from './store';

type Control = HTMLElement & { disabled?: boolean };

const usable = (el: Element | null | undefined): el is Control =>
  el instanceof HTMLElement && el.isConnected && !(el as Control).disabled && !el.closest('[inert]');

// Where focus goes when the control that had it is disabled or gone: its card,
// the rest of its dialog or panel, else the current tab. Found from where the
// control sat when it took the focus, since by now it may be gone.
function neighbour(home: { card: Element | null; box: Element | null }): Control | null {
  const box = home.box?.isConnected ? home.box : null;
  const candidates = [
    home.card?.querySelector('.card-open'),
    box?.querySelector('textarea'),
    ...(box?.querySelectorAll('button') ?? []),
    document.querySelector('.tab.cur'),
  ];
  return candidates.find(usable) ?? null;
}

// A run («Обновить всё», «Установить всё», a card's or the panel's «Обновить»)
// disables or removes the button that started it, and the web view drops the
// focus to the page body. Keeps it on a neighbour, and hands it back to the
// button when the run ends, if the player has not moved it meanwhile.
export function keepFocus(store: Store<PageState>): void {
  let last: { el: Control; card: Element | null; box: Element | null } | null = null;
  let parked: { from: Control; at: Control } | null = null;
  document.addEventListener('focusin', (e) => {
    const el = e.target as Control;
    if (parked && el !== parked.at) parked = null;
    last = { el, card: el.closest('.card'), box: el.closest('[role=dialog], .details') };
  });
  const check = () => {
    const active = document.activeElement;
    if (parked && !store.get().installingPkg && active === parked.at) {
      if (usable(parked.from)) parked.from.focus({ preventScroll: true });
      parked = null;
    }
    if (!last || usable(last.el) || (active && active !== document.body && active !== last.el)) return;
    const from = last.el;
    const at = neighbour(last);
    if (!at) return;
    at.focus({ preventScroll: true });
    parked = { from, at };
  };
  // After the redraw the change brings (Preact draws in a microtask).
  store.subscribe(() => setTimeout(check, 0));
}
