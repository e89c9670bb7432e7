import { describe, expect, it } from 'vitest';
import type { PageState } from '../state';
import { YANDEX_LOADING } from '.';
import { setup } from './testing';


describe('yandex event', () => {
  it.each<[string, string, PageState['progress'], string | null]>([
    ['load without an install', '', { text: YANDEX_LOADING, share: 0.4 }, null],
    ['load during an install is ignored', 'A-B', { text: 'Скачиваю A-B', share: 0.2 }, null],
    ['run clears the progress, even during an install', 'A-B', null, 'Открылась установка Яндекс Браузера'],
    ['fail opens the download page', '', null, 'Открыли страницу загрузки Яндекс Браузера'],
  ])('%s', (name, installing, progress, message) => {
    const { store, actions } = setup({}, { installingPkg: installing, progress: { text: 'Скачиваю A-B', share: 0.2 } });
    const state = name.split(' ')[0];
    actions.onYandex({ state, share: state === 'load' ? 0.4 : state === 'run' ? 1 : 0 });
    expect(store.get().progress).toEqual(progress);
    expect(store.get().message).toEqual(message ? { text: message, kind: 'success' } : null);
  });

  it('after a "run" during an install, the next progress event brings the bar back', () => {
    const { store, actions } = setup({}, { installingPkg: 'A-B' });
    actions.onYandex({ state: 'run', share: 1 });
    actions.onProgress({ pkg: 'A-B', text: 'Распаковываю A-B', share: -1 });
    expect(store.get().progress).toEqual({ text: 'Распаковываю A-B', share: -1 });
  });
});
