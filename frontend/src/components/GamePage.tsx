import { useMemo } from 'preact/hooks';
import { offLast } from '../lib/deps';
import { useConfigs } from '../lib/configEditor';
import { shownMods } from '../lib/mods';
import { strayPackages } from '../lib/packages';
import { useActions, usePage } from '../lib/page';
import { canInstall, installedMap, stillPending } from '../lib/state';
import type { Game } from '../types';
import { ErrorScreen } from './ErrorScreen';
import { Hero } from './Hero';
import { Icon } from './Icon';
import { InstalledBar } from './InstalledBar';
import { ModGrid, Skeleton } from './ModGrid';
import { PlainCard } from './PlainCard';
import { ReportNotice } from './ReportNotice';
import { ToolRow } from './ToolRow';
import './GamePage.css';

export function GamePage({ game }: { game: Game }) {
  const actions = useActions();
  const configs = useConfigs();
  const bepinex = usePage((s) => !!s.gameState?.bepinex);
  const [mods, tab, query, libraries, visibleCount, loading, error, installingPkg, installed, answered, installable, gameState] =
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
          s.gameState,
        ] as const,
    );
  const updates = useMemo(() => stillPending(answered, installed), [answered, installed]);
  const shown = useMemo(() => {
    const list = shownMods(mods, { tab, query, libraries, installed });
    return tab === 'installed' ? offLast(list, gameState) : list;
  }, [mods, tab, query, libraries, installed, gameState]);
  const strays = useMemo(() => {
    if (tab !== 'installed') return [];
    const search = query.trim().toLowerCase();
    return strayPackages(installed, mods, game).filter((pkg) => pkg.toLowerCase().includes(search));
  }, [tab, query, installed, mods, game]);
  let list;
  if (loading) list = <Skeleton />;
  else if (error) list = <ErrorScreen text={error} onRetry={() => actions.selectGame(game.id)} />;
  else if (shown.length > 0 || strays.length > 0)
    list = (
      <>
        {shown.length > 0 && (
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
            gameState={gameState}
            game={game}
            onSwitch={actions.setPackageEnabled}
          />
        )}
        {/* After the whole list, so paging in more cards never moves them. */}
        {strays.length > 0 && shown.length <= visibleCount && (
          <div class="grid">
            {strays.map((pkg) => (
              <PlainCard
                key={pkg}
                pkg={pkg}
                version={installed[pkg]}
                disabled={installingPkg !== ''}
                onRemove={actions.uninstall}
              />
            ))}
          </div>
        )}
      </>
    );
  else if (tab === 'catalogue' && mods.length === 0)
    list = (
      <div class="empty">
        <p>В каталоге пока нет модов для этой игры. Загляните позже или обновите список.</p>
        <button type="button" class="pill small" onClick={actions.reloadGame}>
          <Icon name="refresh" size={16} />
          Обновить
        </button>
      </div>
    );
  else
    list = (
      <p class="empty">
        {tab === 'installed'
          ? 'Здесь появятся моды, которые вы установите через Дравну. Список от друга ставится кнопкой «Установить по коду».'
          : 'Ничего не нашлось'}
      </p>
    );
  return (
    <div class="gamepage">
      <Hero game={game} />
      <ReportNotice />
      {/* A failed load is no empty catalogue: no tabs with zero counts above the error. */}
      {!error && (
        <ToolRow />
      )}
      <div role="tabpanel" id="mods-panel" aria-labelledby={error ? undefined : `tab-${tab}`}>
        {tab === 'installed' && !error && !loading && installable && (
          <InstalledBar game={game} />
        )}
        {tab === 'installed' && bepinex && (
          <button type="button" class="pill small gp-settings" onClick={() => void configs.open(game.id)}>
            Настройки модов
          </button>
        )}
        {list}
      </div>
    </div>
  );
}
