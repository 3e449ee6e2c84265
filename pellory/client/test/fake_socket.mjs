// A WebSocket stand-in for the library's tests: no network, frames given
// by the test, a service that answers calls where the test asks for one.

/** Frames recorded from a running service: [{out} | {in} | {inBinary}]. */
import {readFileSync} from 'node:fs';

export function recorded(name) {
  const url = new URL(`frames/${name}.jsonl`, import.meta.url);
  return readFileSync(url, 'utf8').trim().split('\n').map((line) => JSON.parse(line));
}

/** The incoming frames of a recording, as the socket delivers them. */
export function incoming(frames) {
  return frames.filter((f) => 'in' in f || 'inBinary' in f)
      .map((f) => ('in' in f ? f.in : new Uint8Array(Buffer.from(f.inBinary, 'base64')).buffer));
}

/**
 * A fake network of ports: `listen(port, service)` makes a port answer the
 * handshake; `hold(port)` makes it a listener that never completes one.
 * `service(socket)` is called for each socket opened there.
 */
export class FakeNetwork {
  constructor() {
    this.ports = new Map();
    this.sockets = [];
    const network = this;
    this.WebSocket = class FakeWebSocket {
      constructor(url) {
        this.url = url;
        this.readyState = 0;
        this.sent = [];
        this.onopen = this.onclose = this.onerror = this.onmessage = null;
        network.sockets.push(this);
        const port = Number(new URL(url).port);
        const behaviour = network.ports.get(port);
        setTimeout(() => {
          if (behaviour === 'hold') return;  // a listener that never answers
          if (!behaviour) {
            this.readyState = 3;
            this.onerror && this.onerror({});
            this.onclose && this.onclose({code: 1006, reason: ''});
            return;
          }
          this.readyState = 1;
          this.service = behaviour;
          this.onopen && this.onopen({});
          behaviour.opened && behaviour.opened(this);
        }, 0);
      }
      send(text) {
        if (this.readyState !== 1) throw new Error('not open');
        this.sent.push(text);
        if (this.service && this.service.request) {
          const request = JSON.parse(text);
          Promise.resolve().then(() => this.service.request(this, request));
        }
      }
      close(code = 1000) {
        if (this.readyState >= 2) return;
        this.readyState = 3;
        setTimeout(() => this.onclose && this.onclose({code, reason: ''}), 0);
      }
      /** The service's side: a frame to the client. */
      deliver(data) {
        if (this.readyState === 1) this.onmessage && this.onmessage({data});
      }
      /** The service's side: the connection ends. */
      drop(code = 1006) {
        if (this.readyState === 3) return;
        this.readyState = 3;
        this.onclose && this.onclose({code, reason: ''});
      }
    };
  }
  listen(port, service = {}) { this.ports.set(port, service); }
  hold(port) { this.ports.set(port, 'hold'); }
  stop(port) {
    this.ports.delete(port);
    for (const socket of this.sockets) {
      if (Number(new URL(socket.url).port) === port) socket.drop(1001);
    }
  }
}

/**
 * A tiny service: answers host.* and the subscription methods, keeping each
 * connection's attachments as the real one does (they end with it).
 */
export function tinyService({subscribeDoubles = false} = {}) {
  return {
    attachments: new Map(),
    opened(socket) { this.attachments.set(socket, []); },
    request(socket, {id, method, params}) {
      const mine = this.attachments.get(socket);
      // The module's methods answer in its styled form, the service's own compactly.
      const answer = (result) => socket.deliver(
          method.startsWith('host.') ? JSON.stringify({id, result})
                                     : `{\n   "id" : ${id},\n   "result" : ${JSON.stringify(result)}\n}\n`);
      switch (method) {
        case 'SubscribeEvent':
          mine.push({deviceId: 0, channel: params.channel, event: params.event});
          if (subscribeDoubles) mine.push({deviceId: 0, channel: params.channel, event: params.event});
          subscribeDoubles = false;
          return answer(true);
        case 'UnSubscribeEvent': {
          const keep = mine.filter((a) => !((params.channel === -1 || a.channel === params.channel) &&
                                            (params.event === 'All' || a.event === params.event)));
          const ended = keep.length !== mine.length;
          mine.splice(0, mine.length, ...keep);
          return answer(ended);
        }
        case 'host.attachments':
          return answer(mine);
        case 'Slow':
          return;  // never answered
        default:
          return socket.deliver(JSON.stringify({id, error: {code: -32601, message: 'Method not found'}}));
      }
    },
  };
}

/** Waits until `predicate()` holds, checking every few milliseconds. */
export async function until(predicate, what, ms = 3000) {
  const deadline = Date.now() + ms;
  while (!predicate()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 2));
  }
}
