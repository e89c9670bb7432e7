import './Screens.css';

export function LoadingScreen() {
  return (
    <main class="screen">
      <div class="screen-box" role="status">
        <span class="spin screen-spin" aria-hidden="true" />
        <h1 class="screen-title">Загружаю каталог…</h1>
      </div>
    </main>
  );
}
