// A page's use of larkspur.mjs, type-checked against larkspur.d.ts (scripts/web.sh runs tsc on
// it with --strict): what the declarations must allow, and, marked, what they must refuse.
import { ButtonEvent, Form, openForm, openFormURL, colorOf, load } from '../../../hosts/web/larkspur.js';

async function use(container: HTMLElement, text: string): Promise<string> {
  await load();
  const form: Form = await openForm(container, text, { baseURL: 'forms/dialog.json' });
  const other = await openFormURL(container, new URL('forms/toolbar.json', location.href));
  other.close();
  const ok = form.button('OK');
  if (!ok) throw new Error('no OK button');
  ok.addEventListener('MouseDown', (e: ButtonEvent) => {
    if (e.args.Button === 2) e.args.Shift = 0;
    console.log(e.time, e.line, e.button.name);
  });
  ok.addEventListener('PropertyChanged', (e) => console.log(e.detail));
  form.addEventListener('Click', (e) => console.log(e.button.name));
  await ok.set('Appearance', 'XP Standard');
  await ok.set('BackColor', 0x8000000f);
  await ok.set('Font', { name: 'Tahoma', bold: true });
  await ok.set('Picture', new Blob([]));
  await ok.set('Picture', null);
  const colour = ok.get('BackColor');
  console.log(colour, colorOf(0x8000000f));
  ok.call('Refresh');
  ok.visible = false;
  ok.tabStop = true;
  form.default = ok;
  form.cancel = 'Cancel';
  form.default = null;
  const canvas: HTMLCanvasElement = ok.element;
  form.draw(canvas);
  // @ts-expect-error a property takes no function
  await ok.set('Caption', () => 'no');
  // @ts-expect-error a form's buttons are named by strings
  form.button(1);
  return form.save() + form.time;
}

export { use };
