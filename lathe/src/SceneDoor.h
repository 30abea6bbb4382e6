// The machine's left door: it slides open to the left in front of the cabin, and back, as the
// controller core's door state says (the context menu's door item, a click on the door knob).
// Called from the scene's frame hooks with the model mutex held.
#pragma once

// True while the door is not yet where the core's state puts it (the view keeps drawing).
bool DoorSliding();
// One frame's slide; the door of a newly loaded machine starts where the state puts it.
void SlideDoor(float dt);
// A machine's model was (re)loaded: its door stands as the file put it.
void ForgetDoorSlide();
