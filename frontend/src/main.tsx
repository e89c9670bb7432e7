import { render } from 'preact';
import './styles/fonts.css';
import './styles/base.css';
import { announcePainted, call, on } from './bridge';
import { createActions } from './lib/actions';
import { PageContext } from './lib/page';
import { initialState } from './lib/state';
import { createStore } from './lib/store';
import { App } from './components/App';

const REFRESH_MS = 8000;

const store = createStore(initialState());
const contentRef: { current: HTMLElement | null } = { current: null };
const actions = createActions({
  call,
  store,
  timers: window,
  scrollContentTop: () => contentRef.current?.scrollTo(0, 0),
  // Absent outside a secure context; the page shows the share code then.
  clipboard: navigator.clipboard,
});

const root = document.getElementById('app')!;
render(
  <PageContext.Provider value={{ store, actions }}>
    <App contentRef={contentRef} />
  </PageContext.Provider>,
  root,
);
announcePainted();

const unsubscribe = [on('progress', actions.onProgress), on('yandex', actions.onYandex)];
const refresh = () => void actions.backgroundRefresh();
const timer = window.setInterval(refresh, REFRESH_MS);
window.addEventListener('focus', refresh);
window.addEventListener('pagehide', () => {
  unsubscribe.forEach((off) => off());
  window.clearInterval(timer);
  window.removeEventListener('focus', refresh);
});

void actions.startUp();
