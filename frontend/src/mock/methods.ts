// How many arguments each method of the native method table takes
// (application/api.cpp; a test holds the two together). The native side
// refuses any other count, and so does the mock, so a page call that leaves
// an argument out fails here as it would in the program.
export const ARGUMENT_COUNTS: Readonly<Record<string, number>> = {
  ApplyProfileConfigs: 3,
  ChooseFolder: 1,
  ChooseProfileFile: 1,
  Config: 2,
  Configs: 1,
  ExportProfile: 1,
  FoundGames: 0,
  GameReport: 1,
  GameState: 1,
  Games: 0,
  ImportProfile: 2,
  Info: 0,
  Install: 2,
  Launch: 1,
  Minimise: 0,
  Mods: 1,
  OpenFolder: 1,
  OpenURL: 1,
  Quit: 0,
  SaveProfile: 2,
  SetConfig: 4,
  SetModsEnabled: 2,
  SetPackageEnabled: 3,
  ToggleMaximise: 0,
  Uninstall: 2,
  Unused: 1,
  Updates: 1,
  YandexAnswer: 3,
  YandexOffer: 0,
};

// Refuses a call the native table would refuse, with the native side's words.
export function checkCall(method: string, args: readonly unknown[]): void {
  if (!Object.prototype.hasOwnProperty.call(ARGUMENT_COUNTS, method)) throw new Error(`неизвестная операция ${method}`);
  if (args.length !== ARGUMENT_COUNTS[method]) throw new Error(`неверные аргументы вызова ${method}`);
}
