// The game by touch: buttons that fit a thumb (left, right, fire, pause, and the title's keys),
// a tap on the picture as Space, and the system's keyboard for a name. Each button presses the
// key a keyboard would, as a key event the game already reads, so the game's rules see the
// same keys. Shown from the first touch, or at once where touch is the main pointer; hidden
// again by a key press of a real keyboard.
'use strict';
window.krellixTouch = (() => {
  const controls = document.getElementById('touch');
  const typing = document.getElementById('typing');
  const nameButton = document.getElementById('type-name');
  const doneButton = document.getElementById('name-done');
  let shown = false;
  let changed = () => {};
  let typingWanted = false;  // the game asks for typed characters
  let typingAt = -1;         // when it last asked
  let sent = [];             // the characters the game has been given from the field

  // The key events of each key that the controls press, as a keyboard sends them.
  const keys = {
    Space: [' ', 32], ArrowLeft: ['ArrowLeft', 37], ArrowRight: ['ArrowRight', 39],
    KeyP: ['p', 80], KeyM: ['m', 77], KeyJ: ['j', 74], Enter: ['Enter', 13],
    Backspace: ['Backspace', 8],
  };
  const send = (type, code) => {
    const [key, keyCode] = keys[code];
    window.dispatchEvent(new KeyboardEvent(type, {
      key, code, keyCode, which: keyCode, bubbles: true, cancelable: true}));
  };
  // A key may be held by several fingers at once: it is down from the first to the last.
  const holders = new Map();
  const press = (code) => {
    const n = holders.get(code) || 0;
    holders.set(code, n + 1);
    if (n === 0) send('keydown', code);
  };
  const release = (code) => {
    const n = holders.get(code) || 0;
    if (n === 0) return;
    holders.set(code, n - 1);
    if (n === 1) send('keyup', code);
  };
  const tapKey = (code) => {
    press(code);
    release(code);
  };

  // What each finger holds: a button's key, or Space for the picture. A finger that slides
  // onto another button lets go of the first key and presses the other.
  const fingers = new Map();  // pointer id -> {code, button}
  const buttonAt = (x, y) => {
    const el = document.elementFromPoint(x, y);
    const button = el && el.closest ? el.closest('#touch button[data-key]') : null;
    return button && !button.hidden ? button : null;
  };
  const hold = (id, button, code) => {
    const was = fingers.get(id);
    if (was && was.code === code && was.button === button) return;
    if (was) {
      if (was.button) was.button.classList.remove('held');
      release(was.code);
    }
    if (button) button.classList.add('held');
    fingers.set(id, {code, button});
    press(code);
  };
  const letGo = (id) => {
    const was = fingers.get(id);
    if (!was) return;
    fingers.delete(id);
    if (was.button) was.button.classList.remove('held');
    release(was.code);
  };

  const show = (on) => {
    if (on === shown) return;
    shown = on;
    controls.hidden = !on;
    if (!on) for (const id of [...fingers.keys()]) letGo(id);
    changed();
  };

  controls.addEventListener('pointerdown', (e) => {
    const button = e.target.closest('button[data-key]');
    if (!button) return;
    e.preventDefault();
    if (e.target.releasePointerCapture) e.target.releasePointerCapture(e.pointerId);
    hold(e.pointerId, button, button.dataset.key);
  });
  window.addEventListener('pointermove', (e) => {
    const was = fingers.get(e.pointerId);
    if (!was || !was.button) return;
    const button = buttonAt(e.clientX, e.clientY);
    if (button) hold(e.pointerId, button, button.dataset.key);
  });
  for (const type of ['pointerup', 'pointercancel'])
    window.addEventListener(type, (e) => letGo(e.pointerId));
  // Buttons pressed by touch take no focus and show no menu.
  controls.addEventListener('contextmenu', (e) => e.preventDefault());

  // A finger on the picture is Space, as long as it stays down; during a name entry a tap
  // there opens the system's keyboard instead.
  const stage = document.getElementById('stage');
  stage.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'mouse') return;
    show(true);
    if (e.target.closest('#touch, button, #typing')) return;
    if (typingWanted) return;
    e.preventDefault();
    hold(e.pointerId, null, 'Space');
  });
  stage.addEventListener('click', (e) => {
    if (typingWanted && shown && !e.target.closest('#touch, button')) openKeyboard();
  });
  window.addEventListener('keydown', (e) => {
    if (e.isTrusted && e.target !== typing && e.code && e.code !== 'F2') show(false);
  }, true);
  if (window.matchMedia && matchMedia('(pointer: coarse)').matches) show(true);

  // The name entry: while the game asks for typed characters, the NAME button opens the
  // system's keyboard on a field out of sight. What the field holds is what was typed since
  // the entry began; each change reaches the game as the characters added and a Backspace for
  // each one taken away (a keyboard that corrects a word replaces it so).
  const openKeyboard = () => {
    typing.focus({preventScroll: true});
  };
  nameButton.addEventListener('click', openKeyboard);
  typing.addEventListener('input', () => {
    const now = [...typing.value];
    let same = 0;
    while (same < sent.length && same < now.length && sent[same] === now[same]) same++;
    for (let i = sent.length; i > same; i--) tapKey('Backspace');
    for (const c of now.slice(same))
      window.dispatchEvent(new KeyboardEvent('keypress', {
        key: c, charCode: c.codePointAt(0), bubbles: true, cancelable: true}));
    sent = now;
  });
  // The keyboard's Enter reaches the game as it is; the field is done with. A system's
  // keyboard that types through key presses leaves the field empty, and its delete key, which
  // names no key of the keyboard's, would delete nothing there: it reaches the game here.
  typing.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') setTimeout(() => typing.blur(), 0);
    if (e.key === 'Backspace' && !e.code && typing.value === '') tapKey('Backspace');
  });
  const typingState = () => {
    const wanted = typingAt >= 0 && performance.now() - typingAt < 300;
    if (wanted !== typingWanted) {
      typingWanted = wanted;
      typing.value = '';
      sent = [];
      if (!wanted && document.activeElement === typing) typing.blur();
      nameButton.hidden = !wanted;
      doneButton.hidden = !wanted;
      if (wanted && shown) openKeyboard();
    }
    requestAnimationFrame(typingState);
  };
  requestAnimationFrame(typingState);

  // Where the picture goes in a viewport of `width` x `height` with the controls shown: at the
  // top when the screen stands upright, leaving them the room below; centred otherwise, the
  // controls over the bars beside it.
  const place = (width, height) => {
    document.body.classList.toggle('portrait', shown && height > width);
    document.body.classList.toggle('landscape', shown && height <= width);
    if (!shown) return null;
    if (height > width) {
      const room = Math.max(260, Math.min(height * 0.45, 340));
      const scale = Math.min(width / 1024, Math.max(height - room, height * 0.3) / 768);
      const pictureHeight = 768 * scale;
      controls.style.top = `${pictureHeight}px`;
      return {x: (width - 1024 * scale) / 2, y: 0, scale};
    }
    controls.style.top = '';
    const scale = Math.min(width / 1024, height / 768);
    document.body.classList.toggle('narrow', (width - 1024 * scale) / 2 < 150);
    return {x: (width - 1024 * scale) / 2, y: (height - 768 * scale) / 2, scale};
  };

  return {
    place,
    shown: () => shown,
    onChange: (callback) => { changed = callback; },
    // Called by the game whenever it asks for typed characters.
    typingAsked: () => { typingAt = performance.now(); },
    hide: () => show(false),
  };
})();
