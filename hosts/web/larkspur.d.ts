// Type declarations of larkspur.mjs: forms of Larkspur buttons in a web page.
//
// Properties, methods and events go by their type-library names (`larkspur describe` lists
// them); values are spelled as a form file spells them.

/** A property's value as a form file spells it. */
export type PropertyValue = number | string | boolean | null | FontValue | EmbeddedPicture;

/** A font: the members left out keep the button's present values. */
export interface FontValue {
  name?: string;
  size?: number;
  bold?: boolean;
  italic?: boolean;
  underline?: boolean;
  strikethrough?: boolean;
  charset?: number;
}

/** A picture given by its bytes (PNG, JPEG, GIF, BMP or ICO), base64-encoded. */
export interface EmbeddedPicture {
  base64: string;
}

/** What `set` takes besides a PropertyValue: a picture's bytes. */
export type PictureBytes = Blob | ArrayBuffer | ArrayBufferView;

/** The eleven events of a button. */
export type ButtonEventName =
  | 'Click' | 'DblClick' | 'KeyDown' | 'KeyPress' | 'KeyUp' | 'MouseDown' | 'MouseMove'
  | 'MouseUp' | 'FadeCycleEnd' | 'MouseOver' | 'MouseOut';

/** The arguments of an event, by their names in the event interface; a listener may change them
 * and the button then acts on the changed values. */
export interface EventArguments {
  /** MouseDown, MouseMove, MouseUp: the button (1 primary, 2 secondary, 4 middle; a move: those held). */
  Button?: number;
  /** Key and mouse events: Shift 1, Ctrl 2, Alt 4. */
  Shift?: number;
  /** Mouse events: the position in the button's device pixels. */
  X?: number;
  Y?: number;
  /** KeyDown, KeyUp: the platform's key code. */
  KeyCode?: number;
  /** KeyPress: the character code. */
  KeyAscii?: number;
}

/** An event of a button, dispatched on the button and then on its form. */
export class ButtonEvent extends Event {
  readonly type: ButtonEventName;
  readonly button: Button;
  /** Milliseconds since the form opened. */
  readonly time: number;
  readonly args: EventArguments;
  /** The event as one JSON line, as `larkspur play` prints it. */
  readonly line: string;
}

/** "PropertyChanged" (detail: the property's name) or "HostFailure" (detail: the notification
 * and what failed; the console hears of it unless a listener prevents the default). */
export class ButtonReport extends Event {
  readonly type: 'PropertyChanged' | 'HostFailure';
  readonly button: Button;
  readonly detail: string;
}

interface ButtonEventMap {
  Click: ButtonEvent; DblClick: ButtonEvent; KeyDown: ButtonEvent; KeyPress: ButtonEvent;
  KeyUp: ButtonEvent; MouseDown: ButtonEvent; MouseMove: ButtonEvent; MouseUp: ButtonEvent;
  FadeCycleEnd: ButtonEvent; MouseOver: ButtonEvent; MouseOut: ButtonEvent;
  PropertyChanged: ButtonReport; HostFailure: ButtonReport;
}

export interface OpenOptions {
  /** The form file's address: its picture paths are relative to it. */
  baseURL?: string | URL;
  /** Where the bundled fonts are (the module's fonts/ by default). */
  fontsURL?: string | URL;
  /** The name messages give the form (by default the last part of baseURL). */
  fileName?: string;
  /** Pictures by the paths the form names them with, for those not to be fetched from baseURL. */
  pictures?: Map<string, Blob | ArrayBuffer | ArrayBufferView>;
}

/** Loads the WebAssembly module (once for the page). */
export function load(): Promise<unknown>;

/** Opens a form file's text into `container`, whose content it replaces; rejects with the form
 * file's fault. The fonts and pictures the form names are fetched first. */
export function openForm(container: Element, text: string, options?: OpenOptions): Promise<Form>;

/** Fetches a form file and opens it; its pictures are relative to `url`. */
export function openFormURL(container: Element, url: string | URL, options?: OpenOptions): Promise<Form>;

/** 0xRRGGBB of a colour value (system colours as the desktop scheme has them), -1 for a value
 * that is no colour. After `load()`. */
export function colorOf(value: number | string): number;

export class Form extends EventTarget {
  /** The form's element: the buttons' canvases in tab order, over the form's back colour. */
  readonly element: HTMLDivElement;
  readonly fileName: string;
  /** The buttons in z-order (the file's order). */
  readonly buttons: Button[];
  /** The button of that name, or null. */
  button(name: string): Button | null;
  /** The button Enter reaches, and the one Escape reaches; null for none. */
  default: Button | string | null;
  cancel: Button | string | null;
  /** Milliseconds since the form opened. */
  readonly time: number;
  /** The form file's text of the form as it stands. */
  save(): string;
  /** Draws the form as the user sees it into `canvas`, in device pixels. */
  draw(canvas: HTMLCanvasElement): void;
  /** Ends every button and takes the form's element out of the page. */
  close(): void;
  /** "paint" follows changes of the buttons' canvases, once for all that one task made. */
  addEventListener(type: 'paint', listener: (event: Event) => void,
                   options?: boolean | AddEventListenerOptions): void;
  addEventListener<K extends keyof ButtonEventMap>(type: K, listener: (event: ButtonEventMap[K]) => void,
                                                    options?: boolean | AddEventListenerOptions): void;
  addEventListener(type: string, listener: EventListenerOrEventListenerObject | null,
                   options?: boolean | AddEventListenerOptions): void;
}

export class Button extends EventTarget {
  readonly name: string;
  readonly form: Form;
  /** The button's canvas: focusable, an ARIA button. */
  readonly element: HTMLCanvasElement;
  /** A property's value; throws for a name that is no property. */
  get(property: string): PropertyValue;
  /** Sets a property; in place at once unless it names a font or picture not yet fetched. The
   * promise settles when it is set, and rejects with what the button refused. */
  set(property: string, value: PropertyValue | PictureBytes): Promise<void>;
  /** Calls a method: Refresh, StartFading, StopFading, ShowAboutBox. */
  call(method: string): void;
  /** Gives the button the keyboard focus. */
  focus(): void;
  /** Shown (the default) or hidden: a hidden button is neither drawn nor reachable. */
  visible: boolean;
  /** Whether Tab stops at the button (the default). */
  tabStop: boolean;
  addEventListener<K extends keyof ButtonEventMap>(type: K, listener: (event: ButtonEventMap[K]) => void,
                                                    options?: boolean | AddEventListenerOptions): void;
  addEventListener(type: string, listener: EventListenerOrEventListenerObject | null,
                   options?: boolean | AddEventListenerOptions): void;
}
