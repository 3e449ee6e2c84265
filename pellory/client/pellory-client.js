// pellory-client: the client library for the Pellory web-socket service.
//
// One ES module without dependencies. It finds the service on the launcher's
// nine ports, calls methods with ids and time-outs, rebuilds device events
// and their pictures from the service's messages and checks them, and
// reconnects, subscribing again exactly what its caller had subscribed.
// Works in any current browser, and in Node with a WebSocket class passed in.

/** The launcher's first port when its command line names none. */
export const DEFAULT_FIRST_PORT = 23490;
/** The launcher tries this many consecutive ports. */
export const PORT_COUNT = 9;
/** The event code whose pictures travel one message each. */
export const PICTURE_COMPARE = 'CitizenPictureCompare';

const kDefaults = {
  host: '127.0.0.1',
  firstPort: DEFAULT_FIRST_PORT,
  ports: PORT_COUNT,
  timeout: 2000,        // per port while probing, ms
  callTimeout: 10000,   // per call unless the call names its own, ms
  reconnect: true,
  reconnectDelays: [1000, 2000, 4000, 8000, 10000],
};

/**
 * Every failure the library reports. `kind` says what went wrong:
 * 'service' (the service or the module answered an error: `code` and
 * `message` are the service's), 'timeout', 'disconnected', 'connect' (no
 * port answered: `attempts` lists what each one did), 'protocol'.
 */
export class PelloryError extends Error {
  constructor(kind, message, details = {}) {
    super(message);
    this.name = 'PelloryError';
    this.kind = kind;
    Object.assign(this, details);
  }
}

// --- Base64 -------------------------------------------------------------------

const kBase64Values = (() => {
  const values = new Int8Array(128).fill(-1);
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  for (let i = 0; i < alphabet.length; ++i) values[alphabet.charCodeAt(i)] = i;
  return values;
})();

const kHasSetFromBase64 = typeof Uint8Array.prototype.setFromBase64 === 'function';

/**
 * Decodes `text` (whole groups of four characters, "=" padding only at its
 * end) into `target` at `offset`. Answers the number of bytes written, or -1
 * when the text is no Base64 or does not fit.
 */
export function decodeBase64Into(text, target, offset) {
  const length = text.length;
  if (length % 4 !== 0) return -1;
  if (length === 0) return 0;
  let padding = 0;
  if (text.charCodeAt(length - 1) === 61) padding = text.charCodeAt(length - 2) === 61 ? 2 : 1;
  const bytes = (length / 4) * 3 - padding;
  if (offset + bytes > target.length) return -1;
  if (kHasSetFromBase64) {
    try {
      const {read, written} =
          target.subarray(offset, offset + bytes).setFromBase64(text, {lastChunkHandling: 'strict'});
      return read === length && written === bytes ? bytes : -1;
    } catch (e) {
      return -1;
    }
  }
  const values = kBase64Values;
  let out = offset;
  const whole = length - (padding ? 4 : 0);
  for (let i = 0; i < whole; i += 4) {
    const c0 = text.charCodeAt(i);
    const c1 = text.charCodeAt(i + 1);
    const c2 = text.charCodeAt(i + 2);
    const c3 = text.charCodeAt(i + 3);
    if ((c0 | c1 | c2 | c3) > 127) return -1;
    const a = values[c0];
    const b = values[c1];
    const c = values[c2];
    const d = values[c3];
    if ((a | b | c | d) < 0) return -1;
    const word = (a << 18) | (b << 12) | (c << 6) | d;
    target[out] = word >> 16;
    target[out + 1] = (word >> 8) & 0xff;
    target[out + 2] = word & 0xff;
    out += 3;
  }
  if (padding) {
    const c0 = text.charCodeAt(whole);
    const c1 = text.charCodeAt(whole + 1);
    const c2 = padding === 1 ? text.charCodeAt(whole + 2) : 65;  // "A" stands for the padding
    if ((c0 | c1 | c2) > 127) return -1;
    const a = values[c0];
    const b = values[c1];
    const c = values[c2];
    if ((a | b | c) < 0) return -1;
    const word = (a << 18) | (b << 12) | (c << 6);
    target[out++] = word >> 16;
    if (padding === 1) target[out++] = (word >> 8) & 0xff;
  }
  return out - offset;
}

// --- CRC-32 -------------------------------------------------------------------

// Eight tables: eight bytes a step ("slicing by eight").
const kCrcTables = (() => {
  const tables = Array.from({length: 8}, () => new Uint32Array(256));
  for (let i = 0; i < 256; ++i) {
    let c = i;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    tables[0][i] = c >>> 0;
  }
  for (let i = 0; i < 256; ++i) {
    for (let t = 1; t < 8; ++t) {
      const previous = tables[t - 1][i];
      tables[t][i] = (tables[0][previous & 0xff] ^ (previous >>> 8)) >>> 0;
    }
  }
  return tables;
})();

/** The CRC-32 (the one of zip and PNG) of `bytes`, as an unsigned number. */
export function crc32(bytes) {
  const [t0, t1, t2, t3, t4, t5, t6, t7] = kCrcTables;
  let crc = 0xffffffff;
  let i = 0;
  const whole = bytes.length - (bytes.length % 8);
  for (; i < whole; i += 8) {
    const low = crc ^ (bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) | (bytes[i + 3] << 24));
    const high = bytes[i + 4] | (bytes[i + 5] << 8) | (bytes[i + 6] << 16) | (bytes[i + 7] << 24);
    crc = t7[low & 0xff] ^ t6[(low >>> 8) & 0xff] ^ t5[(low >>> 16) & 0xff] ^ t4[low >>> 24] ^
          t3[high & 0xff] ^ t2[(high >>> 8) & 0xff] ^ t1[(high >>> 16) & 0xff] ^ t0[high >>> 24];
  }
  for (; i < bytes.length; ++i) crc = t0[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

/** A stated CRC-32 (hexadecimal text, either case, or a number) as a number, or null. */
function statedCrc(value) {
  if (typeof value === 'number' && Number.isInteger(value) && value >= 0 && value <= 0xffffffff) {
    return value;
  }
  if (typeof value === 'string' && /^(0x)?[0-9a-fA-F]{1,8}$/.test(value)) {
    return parseInt(value.replace(/^0x/, ''), 16);
  }
  return null;
}

// --- event reassembly -------------------------------------------------------------

function firstRecord(document) {
  const events = document && document.params && document.params.info && document.params.info.Events;
  return Array.isArray(events) && events.length && events[0] && typeof events[0] === 'object'
      ? events[0]
      : null;
}

/** Checks bytes against what the event document states: {length, crc32} each 'ok' or 'absent'. */
function checkStated(bytes, stated) {
  const checks = {length: 'absent', crc32: 'absent'};
  const problems = [];
  if (stated && typeof stated === 'object') {
    if (Number.isInteger(stated.Length)) {
      checks.length = stated.Length === bytes.length ? 'ok' : 'failed';
      if (checks.length === 'failed') {
        problems.push(`${bytes.length} bytes where the event states "Length" ${stated.Length}`);
      }
    }
    const crc = statedCrc(stated.CRC32);
    if (crc !== null) {
      const actual = crc32(bytes);
      checks.crc32 = actual === crc ? 'ok' : 'failed';
      if (checks.crc32 === 'failed') {
        problems.push(`CRC-32 ${actual.toString(16).padStart(8, '0')} where the event states ` +
                      `"CRC32" ${stated.CRC32}`);
      }
    }
  }
  return {checks, problems};
}

/**
 * Rebuilds device events from the "SnapManagerEvent" messages of one
 * connection. An event message starts an event; the Base64 chunks that
 * follow (or, for a picture-compare event, one message per picture) carry
 * no event id, so they belong to the event in progress. Anything that does
 * not fit drops that event, reports it, and the next event starts clean.
 */
export class EventAssembler {
  /** `deliver(event)` gets each complete, checked event; `fail(error)` each dropped one. */
  constructor(deliver, fail) {
    this.deliver = deliver;
    this.fail = fail;
    this.current = null;
    this.discarding = null;  // {totalLength, code} of a dropped event whose chunks may follow
  }

  /** Hands over the "params" . "params" fields of one "SnapManagerEvent" message. */
  receive(fields, receivedAt = Date.now()) {
    if (!fields || typeof fields !== 'object') {
      this.drop('a "SnapManagerEvent" message without fields');
      return;
    }
    if (typeof fields.event === 'string') {
      if (this.current) this.drop('a new event began before this one was complete');
      this.discarding = null;
      this.begin(fields, receivedAt);
    } else if (typeof fields.buffer === 'string') {
      if (!this.current) {
        if (!this.isDiscarded(fields)) {
          this.report('a data message arrived with no event in progress', null);
        }
        return;
      }
      if (this.current.compare) {
        this.picture(fields);
      } else {
        this.chunk(fields);
      }
    } else {
      this.drop('a "SnapManagerEvent" message with neither "event" nor "buffer"');
    }
  }

  /** The connection ended: an event in progress can never complete. */
  reset(why) {
    if (this.current) this.drop(why || 'the connection ended in the middle of the event');
    this.discarding = null;
  }

  begin(fields, receivedAt) {
    let document;
    try {
      document = JSON.parse(fields.event);
    } catch (e) {
      document = null;
    }
    const record = firstRecord(document);
    const code = record && typeof record.Code === 'string' ? record.Code : '';
    const info = (document && document.params && document.params.info) || {};
    const event = {
      code,
      deviceId: info.DeviceID ?? null,
      deviceName: info.DeviceName ?? null,
      channel: record && record.Channel !== undefined ? record.Channel : null,
      time: record && record.Time !== undefined ? record.Time : null,
      utc: record && record.UTC !== undefined ? record.UTC : null,
      index: record && record.Index !== undefined ? record.Index : null,
      text: fields.event,
      document,
      record,
      totalLength: Number.isInteger(fields.totalLength) ? fields.totalLength : 0,
      data: null,
      pictures: [],
      checks: [],
      receivedAt,
    };
    if (code === PICTURE_COMPARE) {
      const imageInfo = record && record.Data && Array.isArray(record.Data.ImageInfo)
          ? record.Data.ImageInfo : [];
      event.similarity = (record.Data && record.Data.Similarity) ?? null;
      this.current = {event, compare: true, imageInfo, problems: []};
      if (imageInfo.length === 0) this.finish();
      return;
    }
    const total = event.totalLength;
    if (fields.totalLength !== undefined &&
        !(Number.isInteger(fields.totalLength) && fields.totalLength >= 0)) {
      this.current = {event};
      this.drop(`"totalLength" ${JSON.stringify(fields.totalLength)} is no length`);
      this.discarding = {any: true};  // its data, whatever it says, until the next event
      return;
    }
    if (total === 0) {
      this.current = {event, problems: []};
      this.finish();
      return;
    }
    if (total === 1 || (total - 1) % 4 !== 0) {
      this.current = {event};
      this.drop(`"totalLength" ${total} is no Base64 length plus one`);
      this.discarding = {any: true};
      return;
    }
    this.current = {
      event,
      compare: false,
      bytes: new Uint8Array(((total - 1) / 4) * 3),
      written: 0,
      covered: 0,  // sum of "bufferLengtn" so far
      characters: 0,  // Base64 characters so far
      carry: '',   // Base64 characters of a group cut by a chunk's end
      problems: [],
    };
  }

  chunk(fields) {
    const current = this.current;
    const event = current.event;
    const covered = fields.bufferLengtn;
    const text = fields.buffer;
    if (fields.totalLength !== event.totalLength) {
      return this.drop(`a chunk with "totalLength" ${fields.totalLength} in an event of ${event.totalLength}`);
    }
    if ((fields.code ?? '') !== event.code) {
      return this.drop(`a chunk of code "${fields.code}" in an event of code "${event.code}"`);
    }
    if (!Number.isInteger(covered) || covered <= 0) {
      return this.drop(`a chunk with "bufferLengtn" ${JSON.stringify(covered)}`);
    }
    const last = current.covered + covered === event.totalLength;
    // "bufferLengtn" counts the buffer's bytes the chunk covers: the last one
    // covers the terminator too.
    if (covered !== text.length + (last ? 1 : 0)) {
      return this.drop(`a chunk of ${text.length} characters with "bufferLengtn" ${covered}`);
    }
    if (current.covered + covered > event.totalLength) {
      return this.drop(`chunks covering ${current.covered + covered} of "totalLength" ${event.totalLength}`);
    }
    current.covered += covered;
    current.characters += text.length;
    if (!last && current.characters >= event.totalLength - 1) {
      return this.drop(`every character of "totalLength" ${event.totalLength} came, ` +
                       `but the chunks cover only ${current.covered}`);
    }
    let decodable = current.carry ? current.carry + text : text;
    const whole = last ? decodable.length : decodable.length - (decodable.length % 4);
    current.carry = decodable.slice(whole);
    if (whole !== decodable.length) decodable = decodable.slice(0, whole);
    const written = decodeBase64Into(decodable, current.bytes, current.written);
    if (written < 0) return this.drop('a chunk that is no Base64');
    current.written += written;
    if (last) {
      event.data = current.bytes.subarray(0, current.written);
      const {checks, problems} = checkStated(event.data, event.record && event.record.Data);
      event.checks = [checks];
      current.problems.push(...problems);
      this.finish();
    }
  }

  picture(fields) {
    const current = this.current;
    const event = current.event;
    const index = event.pictures.length;
    const info = current.imageInfo[index] || {};
    const text = fields.buffer;
    if (fields.code !== PICTURE_COMPARE) {
      return this.drop(`a message of code "${fields.code}" among the pictures of a ${PICTURE_COMPARE} event`);
    }
    if (fields.bufferLengtn !== undefined) {
      return this.drop('a chunk among the pictures of a picture-compare event');
    }
    if (fields.totalLength !== text.length + 1) {
      return this.drop(`picture ${index}: ${text.length} characters with "totalLength" ${fields.totalLength}`);
    }
    const bytes = new Uint8Array((text.length / 4) * 3);
    const written = decodeBase64Into(text, bytes, 0);
    if (written < 0) return this.drop(`picture ${index} is no Base64`);
    const picture = bytes.subarray(0, written);
    const {checks, problems} = checkStated(picture, info);
    event.pictures.push(picture);
    event.checks.push(checks);
    current.problems.push(...problems.map((p) => `picture ${index}: ${p}`));
    if (event.pictures.length === current.imageInfo.length) this.finish();
  }

  finish() {
    const {event, problems} = this.current;
    this.current = null;
    if (problems && problems.length) {
      this.report(problems.join('; '), event);
    } else {
      this.deliver(event);
    }
  }

  drop(reason) {
    const current = this.current;
    this.current = null;
    if (current && !current.compare && current.event.totalLength > 0) {
      this.discarding = {totalLength: current.event.totalLength, code: current.event.code};
    } else if (current && current.compare) {
      this.discarding = {compare: true};
    }
    this.report(reason, current ? current.event : null);
  }

  isDiscarded(fields) {
    const d = this.discarding;
    if (!d) return false;
    if (d.any) return true;
    if (d.compare) return fields.code === PICTURE_COMPARE && fields.bufferLengtn === undefined;
    return fields.totalLength === d.totalLength && (fields.code ?? '') === d.code;
  }

  report(reason, event) {
    const error = new PelloryError('event', `event dropped: ${reason}`, {event});
    this.fail(error);
  }
}

// --- the client ---------------------------------------------------------------------

let scratch = new Uint8Array(64 * 1024);
const kEncoder = new TextEncoder();

/** The UTF-8 size of `text`, without keeping its bytes. */
function utf8Length(text) {
  if (scratch.length < text.length * 3) scratch = new Uint8Array(text.length * 3);
  return kEncoder.encodeInto(text, scratch).written;
}

/** One frame as it came or went, for those who want every frame. */
class Frame {
  constructor(direction, text, binary, time) {
    this.direction = direction;  // 'in' | 'out'
    this.text = text;
    this.binary = binary;
    this.time = time;
    this.message = undefined;    // the parsed JSON value, when it is JSON
    this.id = undefined;         // a request's or reply's id
    this.method = undefined;     // a request's method, also given on its reply
    this.roundTripMs = undefined;  // on a reply: the time since its request
    this.late = false;           // a reply whose call had already timed out
    this.byteLength = undefined;
  }
  /** The frame's size in bytes as it travelled. */
  get size() {
    if (this.byteLength === undefined) this.byteLength = utf8Length(this.text);
    return this.byteLength;
  }
}

const kLatin1 = (() => {
  try {
    return new TextDecoder('windows-1252');
  } catch (e) {
    return new TextDecoder('latin1');
  }
})();
const kUtf8 = new TextDecoder('utf-8', {fatal: true});

/** A binary frame carries text that is no UTF-8 (the host's code page). */
function textOfBinary(data) {
  const bytes = data instanceof ArrayBuffer ? new Uint8Array(data)
      : ArrayBuffer.isView(data) ? new Uint8Array(data.buffer, data.byteOffset, data.byteLength)
      : null;
  if (!bytes) return null;
  try {
    return kUtf8.decode(bytes);
  } catch (e) {
    return kLatin1.decode(bytes);
  }
}

function sameSubscription(a, channel, event) {
  return (channel === -1 || a.channel === channel) && (event === 'All' || a.event === event);
}

function countByKey(list) {
  const counts = new Map();
  for (const {channel, event} of list) {
    const key = JSON.stringify([channel, event]);
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  return counts;
}

/**
 * A connection to the service, kept up until `close()`. Listen with
 * `on(type, listener)`; the types are 'state', 'event', 'error',
 * 'selectedView', 'displayChanged', 'message', 'frame', 'subscriptions'.
 */
export class PelloryClient {
  constructor(options) {
    this.options = {...kDefaults, ...options};
    if (!this.options.WebSocket) {
      if (typeof globalThis.WebSocket !== 'function') {
        throw new PelloryError('connect', 'no WebSocket: pass one as the option "WebSocket"');
      }
      this.options.WebSocket = globalThis.WebSocket;
    }
    this.listeners = new Map();
    this.socket = null;
    this.port = null;
    this.url = null;
    this.state = 'idle';
    this.nextId = 1;
    this.pending = new Map();
    this.sentAt = new Map();  // id -> {method, time} of calls sent, kept until their reply or a bound
    this.wanted = [];         // the caller's subscriptions, in the order made
    this.closed = false;
    this.retryTimer = null;
    this.retryIndex = 0;
    this.probing = false;     // trying the ports now
    this.assembler = new EventAssembler((event) => this.emit('event', event),
                                        (error) => this.emit('error', error));
  }

  // --- listeners ---

  /** Calls `listener` for each event of `type`; answers a function that stops it. */
  on(type, listener) {
    if (!this.listeners.has(type)) this.listeners.set(type, new Set());
    this.listeners.get(type).add(listener);
    return () => this.off(type, listener);
  }

  off(type, listener) {
    const set = this.listeners.get(type);
    if (set) set.delete(listener);
  }

  emit(type, value) {
    const set = this.listeners.get(type);
    if (!set) return;
    for (const listener of [...set]) {
      try {
        listener(value);
      } catch (e) {
        // A listener's fault must not stop the stream; let the platform report it.
        setTimeout(() => { throw e; });
      }
    }
  }

  setState(state, details = {}) {
    this.state = state;
    this.emit('state', {state, port: this.port, url: this.url, ...details});
  }

  // --- connecting ---

  /** Tries the ports in order; resolves with the first open socket. */
  async open() {
    const {host, firstPort, ports} = this.options;
    const attempts = [];
    for (let port = Number(firstPort); port < Number(firstPort) + Number(ports); ++port) {
      if (this.closed) break;
      const url = `ws://${host.includes(':') ? `[${host}]` : host}:${port}/ws`;
      const outcome = await this.tryPort(url);
      if (outcome.socket) {
        this.port = port;
        this.url = url;
        return outcome.socket;
      }
      attempts.push({port, answer: outcome.answer});
    }
    const list = attempts.map((a) => `${a.port}: ${a.answer}`).join('; ');
    throw new PelloryError('connect', `no Pellory service on ${host}: ${list || 'closed'}`, {attempts});
  }

  tryPort(url) {
    return new Promise((resolve) => {
      let socket;
      try {
        socket = new this.options.WebSocket(url);
      } catch (e) {
        resolve({answer: `refused: ${e.message}`});
        return;
      }
      let settled = false;
      const settle = (outcome) => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        socket.onopen = socket.onerror = socket.onclose = null;
        resolve(outcome);
      };
      const timer = setTimeout(() => {
        settle({answer: `no web-socket handshake within ${this.options.timeout} ms`});
        try { socket.close(); } catch (e) { /* it never opened */ }
      }, this.options.timeout);
      socket.onopen = () => settle({socket});
      socket.onerror = () => {};
      socket.onclose = (closed) => settle({
        answer: closed && closed.code && closed.code !== 1006
            ? `closed with code ${closed.code}` : 'no web socket (refused, or not a web-socket service)',
      });
    });
  }

  /** Connects for the first time; rejects when no port answers. */
  async start() {
    this.setState('connecting');
    let socket;
    try {
      socket = await this.open();
    } catch (error) {
      this.setState('closed', {error});
      throw error;
    }
    this.adopt(socket);
    return this;
  }

  adopt(socket) {
    this.socket = socket;
    this.retryIndex = 0;
    if ('binaryType' in socket) socket.binaryType = 'arraybuffer';
    socket.onmessage = (message) => this.receive(message.data);
    socket.onerror = () => {};
    socket.onclose = (closed) => this.lost(socket, closed || {});
    this.setState('open');
  }

  lost(socket, closed) {
    if (socket !== this.socket) return;
    this.socket = null;
    socket.onmessage = socket.onclose = socket.onerror = null;
    this.assembler.reset('the connection ended in the middle of the event');
    this.failPending(new PelloryError('disconnected',
                                      `connection closed (code ${closed.code ?? 'none'})`,
                                      {closeCode: closed.code, reason: closed.reason}));
    if (this.closed || !this.options.reconnect) {
      this.setState('closed', {code: closed.code, reason: closed.reason});
      return;
    }
    this.scheduleReconnect({code: closed.code, reason: closed.reason});
  }

  scheduleReconnect(details) {
    const delays = this.options.reconnectDelays;
    const delay = delays[Math.min(this.retryIndex, delays.length - 1)];
    this.retryIndex += 1;
    this.setState('reconnecting', {...details, delay});
    this.retryTimer = setTimeout(() => this.reconnect(), delay);
  }

  async reconnect() {
    this.retryTimer = null;
    if (this.closed || this.socket || this.probing) return;
    let socket;
    this.probing = true;
    try {
      socket = await this.open();
    } catch (error) {
      if (!this.closed) this.scheduleReconnect({error});
      return;
    } finally {
      this.probing = false;
    }
    if (this.closed) {
      socket.close(1000);
      return;
    }
    this.adopt(socket);
    this.restoreSubscriptions().catch(() => {});
  }

  /** Drops the connection now and reconnects (at once, without waiting for the backoff). */
  reconnectNow() {
    if (this.closed) return;
    if (this.socket) {
      const socket = this.socket;
      this.lost(socket, {code: 1000, reason: 'reconnecting'});
      try { socket.close(1000); } catch (e) { /* already gone */ }
    }
    clearTimeout(this.retryTimer);
    this.retryIndex = 0;
    this.reconnect();
  }

  /** Closes for good: pending calls are rejected, nothing reconnects. */
  close() {
    this.closed = true;
    clearTimeout(this.retryTimer);
    const socket = this.socket;
    if (socket) {
      this.lost(socket, {code: 1000, reason: 'closed by the client'});
      try { socket.close(1000); } catch (e) { /* already gone */ }
    } else {
      this.setState('closed');
    }
  }

  failPending(error) {
    const pending = [...this.pending.values()];
    this.pending.clear();
    for (const call of pending) {
      clearTimeout(call.timer);
      call.reject(error);
    }
  }

  // --- calls ---

  /**
   * Calls `method` with `params`; resolves with the reply's "result", rejects
   * with the service's error, on time-out, and when the connection ends.
   */
  call(method, params, {timeout} = {}) {
    return new Promise((resolve, reject) => {
      const socket = this.socket;
      if (!socket || socket.readyState !== 1) {
        reject(new PelloryError('disconnected', `not connected: ${method} not sent`, {method}));
        return;
      }
      const id = this.nextId;
      this.nextId = this.nextId >= 0x7fffffff ? 1 : this.nextId + 1;
      const request = params === undefined ? {id, method} : {id, method, params};
      const text = JSON.stringify(request);
      const limit = timeout ?? this.options.callTimeout;
      const time = Date.now();
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new PelloryError('timeout', `${method}: no reply within ${limit} ms`, {method, id}));
      }, limit);
      this.pending.set(id, {resolve, reject, timer, method});
      this.sentAt.set(id, {method, time});
      if (this.sentAt.size > 4096) this.sentAt.delete(this.sentAt.keys().next().value);
      const frame = new Frame('out', text, false, time);
      frame.message = request;
      frame.id = id;
      frame.method = method;
      try {
        socket.send(text);
      } catch (e) {
        clearTimeout(timer);
        this.pending.delete(id);
        reject(new PelloryError('disconnected', `${method}: ${e.message}`, {method, id}));
        return;
      }
      this.emit('frame', frame);
    });
  }

  receive(data) {
    const binary = typeof data !== 'string';
    const text = binary ? textOfBinary(data) : data;
    const frame = new Frame('in', text ?? '', binary, Date.now());
    if (text === null) {
      this.emit('frame', frame);
      return;
    }
    let message;
    try {
      message = JSON.parse(text);
    } catch (e) {
      message = undefined;
    }
    frame.message = message;
    if (!message || typeof message !== 'object' || Array.isArray(message)) {
      this.emit('frame', frame);
      this.emit('message', message === undefined ? text : message);
      return;
    }
    if ('id' in message && ('result' in message || 'error' in message)) {
      this.reply(message, frame);
      return;
    }
    this.emit('frame', frame);
    switch (message.event) {
      case 'SnapManagerEvent':
        this.assembler.receive(message.params && message.params.params, frame.time);
        break;
      case 'SelectedView':
        this.emit('selectedView', message.params);
        break;
      case 'host.displayChanged':
        this.emit('displayChanged', message.params);
        break;
      default:
        this.emit('message', message);
    }
  }

  reply(message, frame) {
    const id = message.id;
    frame.id = id;
    const sent = this.sentAt.get(id);
    if (sent) {
      this.sentAt.delete(id);
      frame.method = sent.method;
      frame.roundTripMs = frame.time - sent.time;
    }
    const call = this.pending.get(id);
    frame.late = !call && !!sent;
    this.emit('frame', frame);
    if (!call) return;  // a reply after its time-out, or to no call of ours
    this.pending.delete(id);
    clearTimeout(call.timer);
    if ('error' in message) {
      const error = message.error || {};
      call.reject(new PelloryError('service', `${call.method}: ${error.message} (${error.code})`,
                                   {method: call.method, code: error.code, serviceMessage: error.message}));
    } else {
      call.resolve(message.result);
    }
  }

  // --- the published methods and the service's own ---

  /** Every published method: [{name, params, template}]. */
  methods() { return this.call('host.methods'); }
  /** The simulated devices: [{deviceId, name, channels, events}]. */
  devices() { return this.call('host.devices'); }
  /** The display as drawn. */
  display() { return this.call('host.display'); }
  /** This connection's attachments, in the order made: [{deviceId, channel, event}]. */
  attachments() { return this.call('host.attachments'); }

  /**
   * Subscribes to `event` ("All": every event) of `channel`. Resolves with the
   * module's answer (true when the device accepted); an accepted subscription
   * is made again after every reconnect.
   */
  async subscribe(channel, event = 'All') {
    const result = await this.call('SubscribeEvent', {channel, event});
    if (result === true) this.wanted.push({channel, event});
    return result;
  }

  /**
   * Ends the subscriptions that `channel` (-1: every channel) and `event`
   * ("All": every event) name, as the device does.
   */
  async unsubscribe(channel, event = 'All') {
    const result = await this.call('UnSubscribeEvent', {channel, event});
    this.wanted = this.wanted.filter((w) => !sameSubscription(w, channel, event));
    return result;
  }

  /** What the library subscribes again after a reconnect. */
  get subscriptions() { return this.wanted.map((w) => ({...w})); }

  /** The named configuration of a device, parsed; the empty text when there is none. */
  async deviceConfig(deviceId, name) {
    const result = await this.call('GetDeviceConfig', {deviceID: deviceId, name});
    if (typeof result === 'string' && result.trim()) {
      try {
        return JSON.parse(result);
      } catch (e) {
        return result;
      }
    }
    return result;
  }

  setSplitNum(num) { return this.call('SetSplitNum', {num}); }
  setSplitRowAndCol(row, col) { return this.call('SetSplitRowAndCol', {row, col}); }
  setFullscreen() { return this.call('SetFullscreen'); }
  exitFullscreen() { return this.call('ExitFullscreen'); }
  openPath(path) { return this.call('OpenPath', {path}); }
  selectView(index) { return this.call('host.selectView', {index}); }
  /** The user's input on the display: 'click', 'doubleClick', 'restore' (with a node), 'leaveFullscreen'. */
  input(input, nodeIndex) {
    return this.call('host.input', nodeIndex === undefined ? {input} : {input, nodeIndex});
  }

  // --- subscriptions after a reconnect ---

  /**
   * Subscribes again what the caller had subscribed, then compares the
   * connection's attachments with it and mends a difference once. Emits
   * 'subscriptions' with {expected, actual, ok, checked}.
   */
  async restoreSubscriptions() {
    const expected = this.subscriptions;
    const resubscribe = async (list) => {
      for (const {channel, event} of list) await this.call('SubscribeEvent', {channel, event});
    };
    await resubscribe(expected);
    let actual;
    try {
      actual = await this.attachments();
    } catch (error) {
      if (error.kind === 'service' && error.code === -32601) {
        this.emit('subscriptions', {expected, actual: null, ok: true, checked: false});
        return;
      }
      throw error;
    }
    let ok = this.matches(expected, actual);
    if (!ok) {
      // Start over on the channels that differ: ending them ends every
      // attachment there, doubled ones included.
      for (const channel of new Set(expected.map((w) => w.channel).concat(
               (actual || []).map((a) => a.channel)))) {
        await this.call('UnSubscribeEvent', {channel, event: 'All'});
      }
      await resubscribe(expected);
      actual = await this.attachments();
      ok = this.matches(expected, actual);
    }
    this.emit('subscriptions', {expected, actual, ok, checked: true});
  }

  matches(expected, actual) {
    if (!Array.isArray(actual)) return false;
    const want = countByKey(expected);
    const have = countByKey(actual);
    if (want.size !== have.size) return false;
    for (const [key, count] of want) if (have.get(key) !== count) return false;
    return true;
  }
}

/**
 * Finds the service on the launcher's ports and connects: `host`
 * (127.0.0.1), `firstPort` (23490), `ports` (9), `timeout` (per port, ms),
 * `WebSocket` (the browser's by default; Node needs one passed in),
 * `callTimeout`, `reconnect`. Rejects with an error listing what each port
 * answered.
 */
export function connect(options = {}) {
  return new PelloryClient(options).start();
}
