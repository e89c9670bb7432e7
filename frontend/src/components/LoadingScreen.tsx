import './Screens.css';

export function LoadingScreen() {
  return (
    <div class="screen" role="status">
      <div class="screen-box">
        <span class="spin screen-spin" aria-hidden="true" />
        <div>Загружаю каталог…</div>
      </div>
    </div>
  );
}
