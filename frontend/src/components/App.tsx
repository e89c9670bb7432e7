import { useEffect, useRef } from 'preact/hooks';
import { useActions, usePage } from '../lib/page';
import { selectedGame } from '../lib/state';
import { ErrorScreen } from './ErrorScreen';
import { GameList } from './GameList';
import { GamePage } from './GamePage';
import { ImportDialog } from './ImportDialog';
import { LoadingScreen } from './LoadingScreen';
import { ModDetails } from './ModDetails';
import { OfferDialog } from './OfferDialog';
import { ShareDialog } from './ShareDialog';
import { TitleBar } from './TitleBar';
import { Toast } from './Toast';
import './App.css';

interface Props {
  contentRef: { current: HTMLElement | null };
}

export function App({ contentRef }: Props) {
  const actions = useActions();
  const [starting, loadError, game, openMod, importOpen, offerOpen, shareCode] = usePage(
    (s) =>
      [s.loading && s.games.length === 0, s.loadError, selectedGame(s), s.openMod, s.importOpen, s.offerDialogOpen, s.shareCode] as const,
  );
  const ref = useRef<HTMLElement>(null);
  contentRef.current = ref.current;
  useEffect(() => {
    contentRef.current = ref.current;
  });

  const open = openMod && game ? openMod : null;
  const importing = importOpen && !!game;
  const dialog = offerOpen || !!shareCode || importing;
  // Escape closes the details panel, but not under a dialog: that one takes the key itself.
  const closable = !!open && !dialog;
  useEffect(() => {
    if (!closable) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') actions.closeDetails();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [closable]);

  let screen;
  if (starting) screen = <LoadingScreen />;
  else if (loadError) screen = <ErrorScreen text={loadError} onRetry={actions.startUp} />;
  else
    screen = (
      <div class="main" inert={!!open}>
        <GameList />
        <main class="content" ref={ref}>
          {game && <GamePage game={game} />}
        </main>
      </div>
    );

  return (
    <>
      {/* The title bar stays usable under the details panel: the window can still be moved and closed. */}
      <div class="shell" inert={dialog}>
        <TitleBar onMinimise={actions.minimise} onMaximise={actions.toggleMaximise} onClose={actions.quit} />
        {screen}
      </div>
      {open && game && (
        <div inert={dialog}>
          <ModDetails mod={open} gameId={game.id} />
        </div>
      )}
      <Toast />
      {shareCode && <ShareDialog code={shareCode} onClose={actions.closeShare} />}
      {importing && game && <ImportDialog game={game} />}
      {offerOpen && <OfferDialog />}
    </>
  );
}
