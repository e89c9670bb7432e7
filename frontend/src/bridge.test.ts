// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { announcePainted, call, on } from './bridge';

const sent: string[] = [];

function useWebKit() {
  window.webkit = { messageHandlers: { dravna: { postMessage: (t: string) => void sent.push(t) } } };
}

afterEach(() => {
  sent.length = 0;
  delete window.webkit;
  delete window.chrome;
});

const last = () => JSON.parse(sent[sent.length - 1]);

describe('bridge', () => {
  it('posts one JSON string per call and settles by id, out of order', async () => {
    useWebKit();
    const a = call('GameState', 'valheim');
    const b = call('SetModsEnabled', 'valheim', false);
    expect(sent.every((t) => typeof t === 'string')).toBe(true);
    const [ma, mb] = sent.map((t) => JSON.parse(t));
    expect(ma).toEqual({ id: ma.id, method: 'GameState', args: ['valheim'] });
    expect(mb).toEqual({ id: mb.id, method: 'SetModsEnabled', args: ['valheim', false] });
    expect(mb.id).not.toBe(ma.id);
    window.__dravna.reject(mb.id, 'BepInEx не установлен');
    window.__dravna.resolve(ma.id, { found: true });
    await expect(a).resolves.toEqual({ found: true });
    await expect(b).rejects.toThrow('BepInEx не установлен');
  });

  it('sends an empty args list for operations without arguments', () => {
    useWebKit();
    void call('Games');
    expect(last()).toMatchObject({ method: 'Games', args: [] });
  });

  it('ignores answers for unknown or settled ids', async () => {
    useWebKit();
    const p = call('Info');
    const { id } = last();
    window.__dravna.resolve(id, { version: '0.1.0' });
    window.__dravna.reject(id, 'поздно');
    window.__dravna.resolve(987654, null);
    await expect(p).resolves.toEqual({ version: '0.1.0' });
  });

  it('uses WebView2 when WebKit is absent', async () => {
    const edge: string[] = [];
    window.chrome = { webview: { postMessage: (t: string) => void edge.push(t) } };
    const p = call('FoundGames');
    expect(JSON.parse(edge[0])).toMatchObject({ method: 'FoundGames', args: [] });
    window.__dravna.resolve(JSON.parse(edge[0]).id, null);
    await expect(p).resolves.toBeNull();
  });

  it('tells the shell once, two frames after the first render, that the page has painted', async () => {
    const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 0))));
    useWebKit();
    announcePainted();
    expect(sent).toEqual([]);
    await frames();
    expect(sent).toEqual(['{"painted":true}']);
    expect(JSON.parse(sent[0])).toEqual({ painted: true });
    delete window.webkit;
    const edge: string[] = [];
    window.chrome = { webview: { postMessage: (t: string) => void edge.push(t) } };
    announcePainted();
    await frames();
    expect(edge).toEqual(['{"painted":true}']);
    delete window.chrome;
    announcePainted();
    await frames();
  });

  it('fails a call when there is no native side', async () => {
    await expect(call('Games')).rejects.toThrow();
  });

  it('delivers events to every subscriber until it unsubscribes', () => {
    const got: unknown[] = [];
    const off = on('progress', (d) => got.push(['one', d]));
    on('progress', (d) => got.push(['two', d]));
    on('yandex', (d) => got.push(['yandex', d]));
    window.__dravna.emit('progress', { share: 0.5 });
    off();
    window.__dravna.emit('progress', { share: 1 });
    window.__dravna.emit('unknown', {});
    expect(got).toEqual([
      ['one', { share: 0.5 }],
      ['two', { share: 0.5 }],
      ['two', { share: 1 }],
    ]);
  });
});
