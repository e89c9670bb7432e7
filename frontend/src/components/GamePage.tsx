import { useMemo } from 'preact/hooks';
import { shownMods } from '../lib/mods';
import { useActions, usePage } from '../lib/page';
import { canInstall, installedMap, stillPending } from '../lib/state';
import type { Game } from '../types';
import { ErrorScreen } from './ErrorScreen';
import { Hero } from './Hero';
import { InstalledBar } from './InstalledBar';
import { ModGrid, Skeleton } from './ModGrid';
import { ToolRow } from './ToolRow';
import './GamePage.css';

export function GamePage({ game }: { game: Game }) {
  const actions = useActions();
  const [mods, tab, query, libraries, visibleCount, loading, error, installingPkg, installed, answered, installable] =
    usePage(
      (s) =>
        [
          s.mods,
          s.tab,
          s.modQuery,
          s.librariesShown,
          s.visibleCount,
          s.modsLoading,
          s.modsError,
          s.installingPkg,
          installedMap(s),
          // As answered: the pending ones would be a fresh list at every look.
          s.updates,
          canInstall(s),
        ] as const,
    );
  const updates = useMemo(() => stillPending(answered, installed), [answered, installed]);
  const shown = useMemo(
    () => shownMods(mods, { tab, query, libraries, installed }),
    [mods, tab, query, libraries, installed],
  );
  let list;
  if (loading) list = <Skeleton />;
  else if (error) list = <ErrorScreen text={error} onRetry={() => actions.selectGame(game.id)} />;
  else if (shown.length > 0)
    list = (
      <ModGrid
        mods={shown}
        visibleCount={visibleCount}
        installed={installed}
        updates={updates}
        installingPkg={installingPkg}
        canInstall={installable}
        onOpen={actions.openDetails}
        onInstall={actions.install}
        onUpdate={actions.updateMod}
        onMore={actions.showMore}
      />
    );
  else
    list = (
      <p class="empty">
        {tab === 'installed' ? 'Здесь появятся моды, которые вы поставите через Дравну.' : 'Ничего не нашлось.'}
      </p>
    );
  return (
    <div class="gamepage">
      <Hero game={game} />
      {/* A failed load is no empty catalogue: no tabs with zero counts above the error. */}
      {!error && (
        <ToolRow />
      )}
      {tab === 'installed' && !error && !loading && installable && (
        <InstalledBar game={game} />
      )}
      {list}
    </div>
  );
}
