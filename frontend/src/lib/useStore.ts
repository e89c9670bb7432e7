import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { Store } from './store';

// A selector answers one value or a fresh list of values: the slice is the
// same when each value is the same.
export function sameSlice(a: unknown, b: unknown): boolean {
  return Array.isArray(a) && Array.isArray(b)
    ? a.length === b.length && a.every((v, i) => Object.is(v, b[i]))
    : Object.is(a, b);
}

// The component's slice of the store: it redraws when the slice changes, not on
// every change of the store. It subscribes right after the render, and redraws
// at once if the slice changed in between: an answer that came before the
// subscription (a catalogue failure can come within a millisecond, and the
// hidden window delays effects) must not be lost.
export function useSelect<S, T>(store: Store<S>, select: (s: S) => T): T {
  const selected = select(store.get());
  const [, redraw] = useState(0);
  // The latest selector and its answer, so a change is judged with this render's props.
  const shown = useRef([select, selected] as const);
  shown.current = [select, selected];
  useLayoutEffect(() => {
    const check = () => {
      const [latest, drawn] = shown.current;
      if (!sameSlice(latest(store.get()), drawn)) redraw((n) => n + 1);
    };
    const unsubscribe = store.subscribe(check);
    check();
    return unsubscribe;
  }, [store]);
  return selected;
}

// The whole state; for a component that draws all of it.
export function useStore<S>(store: Store<S>): S {
  return useSelect(store, (s) => s);
}
