// @vitest-environment happy-dom
import { render } from 'preact';
import { describe, expect, it } from 'vitest';
import { createStore } from './store';
import { useStore } from './useStore';

function Shown({ store }: { store: ReturnType<typeof createStore<{ text: string }>> }) {
  return <p>{useStore(store).text}</p>;
}

const settle = () => new Promise((r) => setTimeout(r, 50));

describe('useStore', () => {
  it('shows a change made between the render and the subscription', async () => {
    const store = createStore({ text: 'Загружаю каталог…' });
    const root = document.createElement('div');
    render(<Shown store={store} />, root);
    store.set({ text: 'нет связи' });
    await settle();
    expect(root.textContent).toBe('нет связи');
  });

  it('follows later changes and stops after unmount', async () => {
    const store = createStore({ text: 'a' });
    const root = document.createElement('div');
    render(<Shown store={store} />, root);
    await settle();
    store.set({ text: 'b' });
    await settle();
    expect(root.textContent).toBe('b');
    render(null, root);
    store.set({ text: 'c' });
    await settle();
    expect(root.textContent).toBe('');
  });
});
