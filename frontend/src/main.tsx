import { render } from 'preact';
import './styles/fonts.css';
import './styles/base.css';
import { announcePainted, call, on } from './bridge';
import { createActions } from './lib/actions';
import { ConfigsContext, createConfigEditor } from './lib/configEditor';
import { PageContext } from './lib/page';
import { createReportActions, ReportActionsContext } from './lib/reportActions';
import { initialState } from './lib/state';
import { createStore } from './lib/store';
import { keepFocus } from './lib/keepFocus';
import { App } from './components/App';

const REFRESH_MS = 8000;
// Where the start goes, read by the browser run: the script running, the first render done.
performance.mark('dravna-script');

const store = createStore(initialState());
const contentRef: { current: HTMLElement | null } = { current: null };
const base = createActions({
  call,
  store,
  timers: window,
  scrollContentTop: () => contentRef.current?.scrollTo(0, 0),
  // Absent outside a secure context; the page shows the share code then.
  clipboard: navigator.clipboard,
});
const report = createReportActions({
  call,
  store,
  showMessage: base.showMessage,
  install: base.install,
  openFolder: base.openFolder,
  refreshGameState: () => base.refreshGameState(),
  clipboard: navigator.clipboard,
});
// A start from Дравна is watched until the game has come and gone.
const actions = { ...base, launch: () => base.launch().then(report.launched) };

const configs = createConfigEditor(call);

const root = document.getElementById('app')!;
render(
  <PageContext.Provider value={{ store, actions }}>
    <ConfigsContext.Provider value={configs}>
      <ReportActionsContext.Provider value={report}>
        <App contentRef={contentRef} />
      </ReportActionsContext.Provider>
    </ConfigsContext.Provider>
  </PageContext.Provider>,
  root,
);
performance.mark('dravna-rendered');
announcePainted();
keepFocus(store);

const unsubscribe = [
  on('progress', actions.onProgress),
  on('yandex', actions.onYandex),
  on('profileDropped', actions.onProfileDropped),
];
const refresh = () => {
  void actions.backgroundRefresh();
  void report.poll();
};
const timer = window.setInterval(refresh, REFRESH_MS);
// Back in the window: the games and a release published meanwhile are looked
// for again. Only a return counts: a new window's first focus (the window
// manager may send several) comes with its first answers, and a refresh then
// would only run the start's calls again beside them.
let away = false;
const blurred = () => {
  away = true;
};
const focused = () => {
  if (!away) return;
  away = false;
  refresh();
  actions.onFocus();
};
window.addEventListener('blur', blurred);
window.addEventListener('focus', focused);
window.addEventListener('pagehide', () => {
  unsubscribe.forEach((off) => off());
  window.clearInterval(timer);
  window.removeEventListener('blur', blurred);
  window.removeEventListener('focus', focused);
});

void actions.startUp();
