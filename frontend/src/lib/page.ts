import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { Actions } from './actions';
import type { PageState } from './state';
import type { Store } from './store';
import { useSelect } from './useStore';

export interface Page {
  store: Store<PageState>;
  actions: Actions;
}

// Given once around the page, so each component takes only the slice it draws.
export const PageContext = createContext<Page>(null!);

// The slice of the page state a component draws; it redraws only when that changes.
export function usePage<T>(select: (s: PageState) => T): T {
  return useSelect(useContext(PageContext).store, select);
}

export function useActions(): Actions {
  return useContext(PageContext).actions;
}
