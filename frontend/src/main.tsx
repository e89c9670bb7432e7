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
import { App } from './components/App';

const REFRESH_MS = 8000;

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
announcePainted();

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
window.addEventListener('focus', refresh);
window.addEventListener('pagehide', () => {
  unsubscribe.forEach((off) => off());
  window.clearInterval(timer);
  window.removeEventListener('focus', refresh);
});

void actions.startUp();
