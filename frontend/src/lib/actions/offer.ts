import type { Offer, YandexEvent } from '../../types';
import { quiet, type Context } from './context';

// The browser offer before an install, and the browser's own download.

export const YANDEX_LOADING = 'Скачиваю Яндекс Браузер…';

export interface OfferAnswer {
  accepted: boolean;
  link: string;
}

function openOfferDialog(c: Context): Promise<boolean> {
  c.store.set({ offerTick: true, offerDialogOpen: true });
  return new Promise((resolve) => {
    c.session.answerOffer = resolve;
  });
}

function endOffer(c: Context, accepted: boolean) {
  const resolve = c.session.answerOffer;
  c.session.answerOffer = null;
  resolve?.(accepted);
}

export function continueInstall(c: Context): void {
  const accepted = c.store.get().offerTick;
  c.store.set({ offerDialogOpen: false });
  endOffer(c, accepted);
}

export function neverOffer(c: Context): void {
  c.store.set({ offerDialogOpen: false, offer: null });
  quiet(c, 'YandexAnswer', false, true, '');
  endOffer(c, false);
}

export function toggleOfferTick(c: Context): void {
  c.store.set((s) => ({ offerTick: !s.offerTick }));
}

// Before an install: whether to offer the browser, and the player's answer.
export async function askOffer(c: Context): Promise<OfferAnswer> {
  c.session.preparing = true;
  try {
    let offer: Offer | null = null;
    try {
      offer = await c.call<Offer>('YandexOffer');
    } catch {
      offer = null;
    }
    c.store.set({ offer });
    if (!offer?.show) return { accepted: false, link: '' };
    return { accepted: await openOfferDialog(c), link: offer.link };
  } finally {
    c.session.preparing = false;
  }
}

// After the install: an accepted offer starts the browser's download.
export function afterOffer(c: Context, answer: OfferAnswer): void {
  if (answer.accepted) quiet(c, 'YandexAnswer', true, false, answer.link);
}

export function onYandex(c: Context, e: YandexEvent): void {
  if (!e) return;
  const { store } = c;
  if (e.state === 'load') {
    if (!store.get().installingPkg) store.set({ progress: { text: YANDEX_LOADING, share: e.share } });
    return;
  }
  store.set({ progress: null });
  c.showMessage(e.state === 'run' ? 'Открылась установка Яндекс Браузера' : 'Открыли страницу загрузки Яндекс Браузера');
}
