// The settings editor's state and procedures: the game's config files, the
// file shown, the player's edits, and saving only what changed.
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import { failureText } from './failure';
import type { Call } from '../bridge';
import { changesOf, editKey, valueProblem, type ConfigDocument, type ConfigFileInfo } from './configs';
import { createStore, type Store } from './store';

export interface ConfigState {
  gameId: string;
  files: ConfigFileInfo[];
  open: boolean;
  // The package whose files the editor offers; '' for every file of the game.
  pkg: string;
  path: string;
  doc: ConfigDocument | null;
  loading: boolean;
  error: string;
  edits: Record<string, string>;
  query: string;
  saving: boolean;
  note: string;
  noteError: boolean;
}

export const SAVED = 'Настройки сохранены';

export function initialConfigState(): ConfigState {
  return { gameId: '', files: [], open: false, pkg: '', path: '', doc: null, loading: false, error: '', edits: {}, query: '', saving: false, note: '', noteError: false };
}

export function createConfigEditor(call: Call, store: Store<ConfigState> = createStore(initialConfigState())) {
  let asked = 0;

  // The game's config files; the list stays as it was when the call fails.
  async function loadFiles(gameId: string): Promise<ConfigFileInfo[]> {
    const mine = ++asked;
    try {
      const files = (await call<ConfigFileInfo[] | null>('Configs', gameId)) ?? [];
      if (mine === asked) store.set({ gameId, files });
      return files;
    } catch {
      if (mine === asked && store.get().gameId !== gameId) store.set({ gameId, files: [] });
      return store.get().files;
    }
  }

  async function openFile(path: string): Promise<void> {
    const { gameId } = store.get();
    store.set({ path, loading: true, error: '', doc: null, edits: {}, note: '' });
    try {
      const doc = await call<ConfigDocument>('Config', gameId, path);
      if (store.get().path === path) store.set({ doc, loading: false });
    } catch (err) {
      if (store.get().path === path) store.set({ loading: false, error: failureText(err) });
    }
  }

  // Opens the editor on the package's first file, or on every file of the game.
  async function open(gameId: string, pkg = ''): Promise<void> {
    store.set({ ...initialConfigState(), gameId, files: store.get().gameId === gameId ? store.get().files : [], open: true, pkg, loading: true });
    const files = await loadFiles(gameId);
    const shown = pkg ? files.filter((f) => f.package.toLowerCase() === pkg.toLowerCase()) : files;
    if (!store.get().open) return;
    if (shown.length === 0) {
      store.set({ loading: false, error: 'Файлов настроек пока нет — они появятся после первого запуска игры с модами.' });
      return;
    }
    await openFile(shown[0].path);
  }

  function close() {
    store.set({ open: false, doc: null, edits: {}, query: '', note: '' });
  }

  function edit(section: string, key: string, value: string) {
    store.set((s) => ({ edits: { ...s.edits, [editKey(section, key)]: value }, note: '' }));
  }

  async function save(): Promise<void> {
    const s = store.get();
    if (!s.doc || s.saving) return;
    const changes = changesOf(s.doc, s.edits);
    const entries = new Map((s.doc.sections ?? []).flatMap((sec) => (sec.entries ?? []).map((e) => [editKey(sec.name, e.key), e] as const)));
    if (changes.some((c) => valueProblem(entries.get(editKey(c.section, c.key))!, c.value) !== '')) {
      store.set({ note: 'Исправьте отмеченные значения', noteError: true });
      return;
    }
    if (changes.length === 0) {
      store.set({ note: 'Изменений нет', noteError: false });
      return;
    }
    store.set({ saving: true, note: '' });
    try {
      const doc = await call<ConfigDocument>('SetConfig', s.gameId, s.doc.path, changes, s.doc.modified);
      if (store.get().path === s.path) store.set({ doc, edits: {}, saving: false, note: SAVED, noteError: false });
      else store.set({ saving: false });
    } catch (err) {
      store.set({ saving: false, note: failureText(err), noteError: true });
    }
  }

  return {
    store,
    loadFiles,
    open,
    openFile,
    close,
    edit,
    setQuery: (query: string) => store.set({ query }),
    save,
  };
}

export type ConfigEditor = ReturnType<typeof createConfigEditor>;

// Given once around the page, beside the page's own context; without it (a
// component drawn alone) the editor has no native side to ask.
export const ConfigsContext = createContext<ConfigEditor>(createConfigEditor(() => Promise.reject(new Error('нет связи с программой'))));

export function useConfigs(): ConfigEditor {
  return useContext(ConfigsContext);
}
