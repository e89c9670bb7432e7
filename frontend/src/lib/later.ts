import { h, type ComponentType } from 'preact';
import { useEffect, useState } from 'preact/hooks';

// A component whose code arrives in a chunk of its own on its first showing,
// so rarely opened dialogs cost the first screen nothing. The chunk comes
// from the page's own files, as the entry script does.
export function later<P extends object>(load: () => Promise<ComponentType<P>>): ComponentType<P> {
  let loaded: ComponentType<P> | null = null;
  return function Later(props: P) {
    const [, redraw] = useState(0);
    useEffect(() => {
      if (!loaded)
        void load().then((c) => {
          loaded = c;
          redraw(1);
        });
    }, []);
    return loaded ? h(loaded, props) : null;
  };
}
