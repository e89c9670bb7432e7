import { useMemo } from 'preact/hooks';
import type { Actions } from '../lib/actions';
import type { ReportActions } from '../lib/reportActions';
import { shownMods } from '../lib/mods';
import { canInstall, installedCount, installedMap, pendingUpdates, type PageState } from '../lib/state';
import type { Game } from '../types';
import { ErrorScreen } from './ErrorScreen';
import { Hero } from './Hero';
import { InstalledBar } from './InstalledBar';
import { ModGrid, Skeleton } from './ModGrid';
import { ReportNotice } from './ReportNotice';
import { ToolRow } from './ToolRow';
import './GamePage.css';

export function GamePage({ s, game, actions, report }: { s: PageState; game: Game; actions: Actions; report: ReportActions }) {
  const installed = installedMap(s);
  const updates = pendingUpdates(s);
  const shown = useMemo(
    () => shownMods(s.mods, { tab: s.tab, query: s.modQuery, libraries: s.librariesShown, installed }),
    [s.mods, s.tab, s.modQuery, s.librariesShown, installed],
  );
  let list;
  if (s.modsLoading) list = <Skeleton />;
  else if (s.modsError) list = <ErrorScreen text={s.modsError} onRetry={() => actions.selectGame(game.id)} />;
  else if (shown.length > 0)
    list = (
      <ModGrid
        mods={shown}
        visibleCount={s.visibleCount}
        installed={installed}
        updates={updates}
        installingPkg={s.installingPkg}
        canInstall={canInstall(s)}
        onOpen={actions.openDetails}
        onInstall={actions.install}
        onUpdate={actions.updateMod}
        onMore={actions.showMore}
      />
    );
  else
    list = (
      <p class="empty">
        {s.tab === 'installed' ? 'Здесь появятся моды, которые вы поставите через Дравну.' : 'Ничего не нашлось.'}
      </p>
    );
  return (
    <div class="gamepage">
      <Hero game={game} gameState={s.gameState} actions={actions} />
      <ReportNotice s={s} report={report} />
      {/* A failed load is no empty catalogue: no tabs with zero counts above the error. */}
      {!s.modsError && (
        <ToolRow
          tab={s.tab}
          total={s.mods.length}
          installedCount={installedCount(s)}
          query={s.modQuery}
          libraries={s.librariesShown}
          actions={actions}
        />
      )}
      {s.tab === 'installed' && !s.modsError && !s.modsLoading && canInstall(s) && (
        <InstalledBar s={s} game={game} updates={updates.length} actions={actions} />
      )}
      {list}
    </div>
  );
}
