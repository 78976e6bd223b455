#pragma once
// Small value types shared by the joints.

namespace engine {

// A motor: target speed in degrees per second (positive turns the connected
// part counter-clockwise relative to this body) and the most torque it may use.
struct JointMotor2D {
    float motorSpeed = 0;
    float maxMotorTorque = 10000;
};

// A wheel's spring along its suspension axis.
struct JointSuspension2D {
    float dampingRatio = 0.7f;  // 0 bounces freely, 1 is critical damping
    float frequency = 2;        // Hz; 0 makes the suspension rigid
    float angle = 90;           // axis, degrees in this object's frame (mirrored with it)
};

// Hinge limits in degrees. Either order is accepted; the values are kept as
// given (a flip negates each in place) and sorted only for the solver.
struct JointAngleLimits2D {
    float min = 0;
    float max = 359;
};

}  // namespace engine
