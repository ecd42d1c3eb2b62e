// Physics demonstration "Wrecking Ball": a crane swings a ball on a chain into
// a brick wall; arrow keys pump the swing, Space fires cannonballs, a click
// drops debris, R rebuilds the scene.
#pragma once

bool physics_demo_setup();
void physics_demo_fixed_update(double dt);
void physics_demo_tick();
void physics_demo_cleanup();
