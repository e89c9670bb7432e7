import { useLayoutEffect, useState } from 'preact/hooks';
import type { Store } from './store';

// The component's view of the store. It subscribes right after the render,
// and redraws at once if the store changed in between: an answer that came
// before the subscription (a catalogue failure can come within a millisecond,
// and the hidden window delays effects) must not be lost.
export function useStore<S>(store: Store<S>): S {
  const state = store.get();
  const [, redraw] = useState(0);
  useLayoutEffect(() => {
    const unsubscribe = store.subscribe(() => redraw((n) => n + 1));
    if (store.get() !== state) redraw((n) => n + 1);
    return unsubscribe;
  }, [store]);
  return state;
}
