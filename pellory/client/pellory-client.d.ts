// Declarations of pellory-client (TypeScript 5.7 or later: the bytes are
// Uint8Array<ArrayBuffer>).

/** The launcher's first port when its command line names none. */
export declare const DEFAULT_FIRST_PORT: 23490;
/** The launcher tries this many consecutive ports. */
export declare const PORT_COUNT: 9;
/** The event code whose pictures travel one message each. */
export declare const PICTURE_COMPARE: 'CitizenPictureCompare';

/** The part of a WebSocket the library uses; the browser's and Node's `ws` fit. */
export interface WebSocketLike {
  readonly readyState: number;
  binaryType?: string;
  onopen: ((event: any) => void) | null;
  onclose: ((event: { code?: number; reason?: string }) => void) | null;
  onerror: ((event: any) => void) | null;
  onmessage: ((event: { data: any }) => void) | null;
  send(text: string): void;
  close(code?: number, reason?: string): void;
}
export type WebSocketClass = new (url: string) => WebSocketLike;

export interface ConnectOptions {
  /** Default "127.0.0.1". */
  host?: string;
  /** Default 23490. */
  firstPort?: number;
  /** How many ports from `firstPort` on are tried; default 9. */
  ports?: number;
  /** How long each port may take to complete the handshake, ms; default 2000. */
  timeout?: number;
  /** Default time-out of a call, ms; default 10000. */
  callTimeout?: number;
  /** Reconnect after a lost connection; default true. */
  reconnect?: boolean;
  /** The waits between reconnection attempts, ms; default [1000, 2000, 4000, 8000, 10000]. */
  reconnectDelays?: number[];
  /** The browser's WebSocket by default; Node needs one passed in. */
  WebSocket?: WebSocketClass;
}

export type ErrorKind = 'service' | 'timeout' | 'disconnected' | 'connect' | 'protocol' | 'event';

export declare class PelloryError extends Error {
  readonly kind: ErrorKind;
  /** 'service': the service's error code (JSON-RPC's codes). */
  readonly code?: number;
  /** 'service': the service's error message. */
  readonly serviceMessage?: string;
  /** The method of the call that failed. */
  readonly method?: string;
  /** 'connect': what each port answered. */
  readonly attempts?: { port: number; answer: string }[];
  /** 'disconnected': the close code. */
  readonly closeCode?: number;
  /** 'event': the event as far as it was rebuilt, when it had begun. */
  readonly event?: DeviceEvent | null;
}

/** Whether a stated value was checked: 'absent' when the event states none. */
export type Check = 'ok' | 'failed' | 'absent';

/** A complete device event, its bytes checked. */
export interface DeviceEvent {
  /** The event record's "Code" ("" when it has none). */
  code: string;
  /** "params" . "info" . "DeviceID" of the event document. */
  deviceId: number | string | null;
  deviceName: string | null;
  /** The record's "Channel", "Time", "UTC" and "Index", as the device wrote them. */
  channel: number | null;
  time: string | null;
  utc: number | string | null;
  index: number | null;
  /** The event document's text exactly as it came, and parsed. */
  text: string;
  document: any;
  /** The first element of "params" . "info" . "Events". */
  record: any;
  /** "totalLength" of the event message: Base64 characters plus one, 0 without data. */
  totalLength: number;
  /** The event's data (its picture), or null when it has none or is a picture-compare event. */
  data: Uint8Array<ArrayBuffer> | null;
  /** A picture-compare event's pictures, in "ImageInfo" order. */
  pictures: Uint8Array<ArrayBuffer>[];
  /** Per data block (the data, or each picture): the checks against "Length" and "CRC32". */
  checks: { length: Check; crc32: Check }[];
  /** A picture-compare event's "Similarity". */
  similarity?: number | null;
  /** When the event message arrived (ms since the epoch). */
  receivedAt: number;
}

/** The "SelectedView" message's params. */
export interface SelectedView {
  nodeIndex: number;
  viewIndex: number;
  preNodeIndex: number;
  preViewIndex: number;
  winID: number;
}

export interface Rectangle { x: number; y: number; w: number; h: number }

/** What `host.display` answers and `host.displayChanged` carries. */
export interface Display {
  area: Rectangle;
  fullscreen: boolean;
  nodes: (Rectangle & { index: number; viewId: number; [member: string]: any })[];
  views: any[];
  selectionFrame: (Rectangle & { color?: number[] }) | null;
  selectedNode: number;
  enlargedNode: number;
  [member: string]: any;
}

/** One frame exactly as it came or went. */
export interface Frame {
  direction: 'in' | 'out';
  text: string;
  /** It came as a binary frame (text that is no UTF-8). */
  binary: boolean;
  /** ms since the epoch. */
  time: number;
  /** Size in bytes as it travelled. */
  readonly size: number;
  /** The frame parsed as JSON, undefined when it is none. */
  message: any;
  /** A request's or reply's id. */
  id?: number | null;
  /** A request's method, also given on its reply. */
  method?: string;
  /** On a reply: ms since its request was sent. */
  roundTripMs?: number;
  /** A reply whose call had already timed out. */
  late: boolean;
}

export type ConnectionState = 'idle' | 'connecting' | 'open' | 'reconnecting' | 'closed';

export interface StateChange {
  state: ConnectionState;
  port: number | null;
  url: string | null;
  /** 'reconnecting': the wait before the next attempt, ms. */
  delay?: number;
  code?: number;
  reason?: string;
  error?: PelloryError;
}

export interface Subscription { channel: number; event: string }
export interface Attachment { deviceId: number; channel: number; event: string }

export interface SubscriptionCheck {
  expected: Subscription[];
  actual: Attachment[] | null;
  /** The attachments are exactly the subscriptions, none lost, none doubled. */
  ok: boolean;
  /** False when the service cannot list attachments. */
  checked: boolean;
}

export interface ClientEvents {
  state: StateChange;
  event: DeviceEvent;
  /** An event dropped: cut by a disconnect, a message that does not fit, a failed check. */
  error: PelloryError;
  selectedView: SelectedView;
  displayChanged: Display;
  /** Any other message. */
  message: any;
  frame: Frame;
  /** After each reconnect, once the subscriptions are made again and checked. */
  subscriptions: SubscriptionCheck;
}

export interface MethodDescription {
  name: string;
  params: string[];
  template: any;
}

export interface DeviceDescription {
  deviceId: number | string;
  name: string;
  channels: number[];
  events: string[];
}

export declare class PelloryClient {
  constructor(options?: ConnectOptions);
  readonly state: ConnectionState;
  /** The port and URL of the service connected to (the last one while reconnecting). */
  readonly port: number | null;
  readonly url: string | null;
  /** What the library subscribes again after a reconnect. */
  readonly subscriptions: Subscription[];

  on<K extends keyof ClientEvents>(type: K, listener: (value: ClientEvents[K]) => void): () => void;
  off<K extends keyof ClientEvents>(type: K, listener: (value: ClientEvents[K]) => void): void;

  /** Connects for the first time; rejects when no port answers. */
  start(): Promise<this>;
  /** Drops the connection and reconnects at once. */
  reconnectNow(): void;
  /** Closes for good: pending calls are rejected, nothing reconnects. */
  close(): void;

  call<T = any>(method: string, params?: object, options?: { timeout?: number }): Promise<T>;

  methods(): Promise<MethodDescription[]>;
  devices(): Promise<DeviceDescription[]>;
  display(): Promise<Display>;
  attachments(): Promise<Attachment[]>;
  subscribe(channel: number, event?: string): Promise<boolean>;
  unsubscribe(channel: number, event?: string): Promise<boolean>;
  deviceConfig(deviceId: number, name: string): Promise<any>;
  setSplitNum(num: number): Promise<boolean>;
  setSplitRowAndCol(row: number, col: number): Promise<boolean>;
  setFullscreen(): Promise<boolean>;
  exitFullscreen(): Promise<boolean>;
  openPath(path: string): Promise<boolean>;
  selectView(index: number): Promise<boolean>;
  input(input: 'click' | 'doubleClick' | 'restore', nodeIndex: number): Promise<any>;
  input(input: 'leaveFullscreen'): Promise<any>;
  /** Subscribes again what was subscribed, checks against `host.attachments`, mends a difference. */
  restoreSubscriptions(): Promise<void>;
}

/** Finds the service on the launcher's ports and connects. */
export declare function connect(options?: ConnectOptions): Promise<PelloryClient>;

/** Rebuilds events from the "params" . "params" of "SnapManagerEvent" messages. */
export declare class EventAssembler {
  constructor(deliver: (event: DeviceEvent) => void, fail: (error: PelloryError) => void);
  receive(fields: any, receivedAt?: number): void;
  reset(why?: string): void;
}

/** Decodes whole Base64 groups into `target` at `offset`; bytes written, or -1. */
export declare function decodeBase64Into(text: string, target: Uint8Array, offset: number): number;
/** The CRC-32 of `bytes`. */
export declare function crc32(bytes: Uint8Array): number;
