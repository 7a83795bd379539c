#pragma once

// The welcome flow's steps, in the order they can appear.
enum class WelcomeStepKind { why, whereStep, how, permissions, tryIt };
