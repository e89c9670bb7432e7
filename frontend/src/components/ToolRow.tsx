import type { Actions } from '../lib/actions';
import type { Tab } from '../lib/mods';
import { Icon } from './Icon';
import './ToolRow.css';

interface Props {
  tab: Tab;
  total: number;
  installedCount: number;
  query: string;
  libraries: boolean;
  actions: Actions;
}

export function ToolRow({ tab, total, installedCount, query, libraries, actions }: Props) {
  const tabBtn = (which: Tab, label: string, n: number) => (
    <button
      type="button"
      role="tab"
      aria-selected={tab === which}
      class={`tab${tab === which ? ' cur' : ''}`}
      onClick={() => actions.setTab(which)}
    >
      {label}
      <span class="tab-n">{n}</span>
    </button>
  );
  return (
    <div class="tools">
      <div class="tabs" role="tablist">
        {tabBtn('catalogue', 'Каталог', total)}
        {tabBtn('installed', 'Установлено', installedCount)}
      </div>
      {tab === 'catalogue' && (
        <button type="button" class={`chip${libraries ? ' on' : ''}`} aria-pressed={libraries} onClick={actions.toggleLibraries}>
          Библиотеки
        </button>
      )}
      <label class="searchbox mod-search">
        <Icon name="search" size={16} />
        <input
          type="text"
          placeholder="Поиск модов"
          aria-label="Поиск модов"
          value={query}
          onInput={(e) => actions.setModQuery(e.currentTarget.value)}
        />
      </label>
    </div>
  );
}
