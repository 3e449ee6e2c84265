// @ts-check
import {connect} from '/client/pellory-client.js';

const status = /** @type {HTMLElement} */ (document.getElementById('status'));
const pictures = /** @type {HTMLElement} */ (document.getElementById('pictures'));

const client = await connect({host: location.hostname, firstPort: Number(location.port) || 23490});
status.textContent = `connected on port ${client.port}`;
client.on('state', ({state, port}) => { status.textContent = `${state} (port ${port})`; });
client.on('error', (error) => console.warn(error.message));  // an event dropped: never shown
client.on('event', (event) => {
  for (const bytes of event.data ? [event.data] : event.pictures) {
    const img = document.createElement('img');
    img.src = URL.createObjectURL(new Blob([bytes]));
    img.onload = () => URL.revokeObjectURL(img.src);
    img.title = `${event.code} ${event.time} #${event.index}`;
    pictures.prepend(img);
  }
  while (pictures.children.length > 8) pictures.lastElementChild?.remove();
});
for (const device of await client.devices()) {
  for (const channel of device.channels) await client.subscribe(channel, 'All');
}
