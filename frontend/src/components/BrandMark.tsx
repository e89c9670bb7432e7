export function BrandMark() {
  return (
    <svg width="24" height="24" viewBox="0 0 24 24" aria-hidden="true" focusable="false">
      <rect width="24" height="24" rx="5.76" fill="#b8f53d" />
      <path
        d="M7.6 6H12v6h6v4.4a1.6 1.6 0 0 1-1.6 1.6H7.6A1.6 1.6 0 0 1 6 16.4V7.6A1.6 1.6 0 0 1 7.6 6Z"
        fill="#0b0b0c"
      />
      <rect x="13.6" y="6.1" width="4.2" height="4.2" rx="1.1" fill="#0b0b0c" transform="rotate(14 15.7 8.2)" />
    </svg>
  );
}
