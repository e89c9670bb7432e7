import { useLayoutEffect, useMemo, useRef } from 'preact/hooks';
import { groupGames } from '../lib/games';
import { useActions, usePage } from '../lib/page';
import { selectedGame } from '../lib/state';
import { SITE_HOST, SITE_URL } from '../lib/site';
import { GameItem } from './GameItem';
import { Icon } from './Icon';
import './GameList.css';

export function GameList() {
  const actions = useActions();
  const [games, gameQuery, foundIds, selectedId, hl, version, game] = usePage(
    (s) => [s.games, s.gameQuery, s.foundIds, s.selectedGameId, s.highlight, s.version, selectedGame(s)] as const,
  );
  const groups = useMemo(() => groupGames(games, gameQuery, foundIds), [games, gameQuery, foundIds]);
  const found = useMemo(() => new Set(foundIds), [foundIds]);
  const listRef = useRef<HTMLDivElement>(null);
  const layoutKey = groups.map((g) => g.key + ':' + g.games.map((x) => x.id).join(',')).join('|');

  // Place the band once the list has been redrawn; the first placement jumps.
  useLayoutEffect(() => {
    const item = listRef.current?.querySelector<HTMLElement>(`[data-game="${CSS.escape(selectedId)}"]`);
    if (!item) {
      if (hl.shown) actions.setHighlight({ ...hl, shown: false, animated: false });
      return;
    }
    // The item's offset parent is its group, so measure against the list itself.
    const list = listRef.current!;
    const top = item.getBoundingClientRect().top - list.getBoundingClientRect().top - list.clientTop + list.scrollTop;
    const next = { top, height: item.offsetHeight, shown: true, animated: hl.shown };
    if (next.top !== hl.top || next.height !== hl.height || !hl.shown || next.animated !== hl.animated)
      actions.setHighlight(next);
  }, [selectedId, layoutKey]);

  const picture = game?.hero || game?.cover || '';

  return (
    <aside class="sidebar">
      <label class="searchbox game-search">
        <Icon name="search" size={16} />
        <input
          type="text"
          placeholder="Найти игру"
          aria-label="Найти игру"
          value={gameQuery}
          onInput={(e) => actions.setGameQuery(e.currentTarget.value)}
        />
      </label>
      <div class="glist" ref={listRef}>
        <div
          class={`hl${hl.shown ? ' on' : ''}${hl.animated ? ' glide' : ''}`}
          style={{ transform: `translateY(${hl.top}px)`, height: `${hl.height}px` }}
          aria-hidden="true"
        >
          {picture && <img key={selectedId} src={picture} alt="" />}
        </div>
        {groups.map((g) => (
          <section class="ggroup" key={g.key}>
            <h2 class="ghead">
              <span>{g.title}</span>
              <span class="gcount">{g.games.length}</span>
            </h2>
            {g.games.map((x) => (
              <GameItem
                key={x.id}
                game={x}
                current={x.id === selectedId}
                found={found.has(x.id)}
                onSelect={actions.selectGame}
              />
            ))}
          </section>
        ))}
        {groups.length === 0 && <p class="gnone">Ничего не нашлось</p>}
      </div>
      <footer class="sfoot">
        Дравна {version} ·{' '}
        <button type="button" class="linkbtn" onClick={() => actions.openUrl(SITE_URL)}>
          {SITE_HOST}
        </button>
      </footer>
    </aside>
  );
}
